// Helpers with several results, named results and a swap.
package main

var Time float

func polar(v vec2) (r float, angle float) {
	r = length(v)
	angle = atan2(v.y, v.x)
	return
}

func swirl(r, angle float) vec2 {
	a := angle + r*sin(Time)
	return vec2(cos(a), sin(a)) * r
}

func minmax(a, b float) (float, float) {
	if a > b {
		a, b = b, a
	}
	return a, b
}

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	center := imageSrcTextureSize() / 2
	v := swirl(polar(texCoord - center/imageSrcTextureSize()))
	lo, hi := minmax(v.x, v.y)
	c := imageSrc0At(center/imageSrcTextureSize() + v)
	c.rgb *= clamp(hi-lo, 0.0, 1.0)
	return c
}
