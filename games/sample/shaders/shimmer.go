package main

// Seconds of the effect, and the drawn image's size in pixels.
var Time float
var ScreenSize vec2

// A shimmer that runs across the image: red rises and falls in a wave that
// moves to the left with time, and blue brightens towards the bottom.
func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	c := imageSrc0At(texCoord)
	origin, size := imageSrcRegionOnTexture()
	uv := (texCoord - origin) / size
	wave := 0.5 + 0.5*sin(uv.x*ScreenSize.x/8+Time*3)
	blue := min(c.b+uv.y*ScreenSize.y/64*c.a, c.a)
	return vec4(c.r*wave, c.g, blue, c.a)
}
