// Tints the source image towards a colour, more strongly over time.
package main

var Time float
var TintColor vec4

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	src := imageSrc0At(texCoord)
	amount := 0.5 + 0.5*sin(Time)
	return mix(src, TintColor*src.a, amount*0.75) * color
}
