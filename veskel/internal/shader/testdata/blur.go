// Box blur over a constant 5x5 neighbourhood.
package main

const radius = 2

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	texel := 1 / imageSrcTextureSize()
	var sum vec4
	for y := -radius; y <= radius; y++ {
		for x := -radius; x <= radius; x++ {
			sum += imageSrc0At(texCoord + vec2(float(x), float(y))*texel)
		}
	}
	const n = (2*radius + 1) * (2*radius + 1)
	return sum / n
}
