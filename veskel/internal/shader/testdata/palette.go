// Palette swap: the red channel picks one of four colours.
package main

var Palette [4]vec4

func index(c vec4) int {
	i := int(c.r*3.0 + 0.5)
	if i < 0 {
		i = 0
	} else if i > 3 {
		i = 3
	}
	return i
}

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	src := imageSrc0UnsafeAt(texCoord)
	weights := [...]float{0.0, 1.0 / 3, 2.0 / 3, 1.0}
	out := vec4(0)
	for k := 0; k < len(weights); k++ {
		if k == index(src) {
			out = Palette[k] * src.a
		}
	}
	return out
}
