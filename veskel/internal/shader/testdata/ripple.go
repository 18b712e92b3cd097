// Water ripple: displaces the lookup along circles around a centre.
package main

var Time float
var ScreenSize vec2
var Center vec2

const (
	waves     = 12.0
	speed     = 4.0
	amplitude = 0.004
)

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	origin, size := imageDstRegionOnTexture()
	uv := (position.xy/imageDstTextureSize() - origin) / size
	d := uv - Center
	dist := length(d)
	offset := vec2(0)
	if dist > 0.0001 {
		offset = normalize(d) * sin(dist*waves*6.2831853-Time*speed) * amplitude
	}
	fade := 1.0 - smoothstep(0.0, 0.6, dist)
	return imageSrc0UnsafeAt(texCoord + offset*fade)
}
