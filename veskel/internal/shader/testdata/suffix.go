
var __imageDstTextureSize vec2

func imageDstTextureSize() vec2 {
	return __imageDstTextureSize
}

var __textureSizes [4]vec2

func imageSrcTextureSize() vec2 {
	return __textureSizes[0]
}

var __textureDestinationRegionOrigin vec2
var __textureDestinationRegionSize vec2

func imageDstRegionOnTexture() (vec2, vec2) {
	return __textureDestinationRegionOrigin, __textureDestinationRegionSize
}

var __textureSourceOffsets [3]vec2
var __textureSourceRegionOrigin vec2
var __textureSourceRegionSize vec2

func imageSrcRegionOnTexture() (vec2, vec2) {
	return __textureSourceRegionOrigin, __textureSourceRegionSize
}

func imageSrc0UnsafeAt(pos vec2) vec4 {
	return texture2D(__t0, pos)
}

func imageSrc0At(pos vec2) vec4 {
	return texture2D(__t0, pos) *
		step(__textureSourceRegionOrigin.x, pos.x) *
		(1 - step(__textureSourceRegionOrigin.x+__textureSourceRegionSize.x, pos.x)) *
		step(__textureSourceRegionOrigin.y, pos.y) *
		(1 - step(__textureSourceRegionOrigin.y+__textureSourceRegionSize.y, pos.y))
}

func imageSrc1UnsafeAt(pos vec2) vec4 {
	return texture2D(__t1, (pos+__textureSourceOffsets[0])*__textureSizes[0]/__textureSizes[1])
}

func imageSrc1At(pos vec2) vec4 {
	return texture2D(__t1, (pos+__textureSourceOffsets[0])*__textureSizes[0]/__textureSizes[1]) *
		step(__textureSourceRegionOrigin.x, pos.x) *
		(1 - step(__textureSourceRegionOrigin.x+__textureSourceRegionSize.x, pos.x)) *
		step(__textureSourceRegionOrigin.y, pos.y) *
		(1 - step(__textureSourceRegionOrigin.y+__textureSourceRegionSize.y, pos.y))
}

func imageSrc2UnsafeAt(pos vec2) vec4 {
	return texture2D(__t2, (pos+__textureSourceOffsets[1])*__textureSizes[0]/__textureSizes[2])
}

func imageSrc2At(pos vec2) vec4 {
	return texture2D(__t2, (pos+__textureSourceOffsets[1])*__textureSizes[0]/__textureSizes[2]) *
		step(__textureSourceRegionOrigin.x, pos.x) *
		(1 - step(__textureSourceRegionOrigin.x+__textureSourceRegionSize.x, pos.x)) *
		step(__textureSourceRegionOrigin.y, pos.y) *
		(1 - step(__textureSourceRegionOrigin.y+__textureSourceRegionSize.y, pos.y))
}

func imageSrc3UnsafeAt(pos vec2) vec4 {
	return texture2D(__t3, (pos+__textureSourceOffsets[2])*__textureSizes[0]/__textureSizes[3])
}

func imageSrc3At(pos vec2) vec4 {
	return texture2D(__t3, (pos+__textureSourceOffsets[2])*__textureSizes[0]/__textureSizes[3]) *
		step(__textureSourceRegionOrigin.x, pos.x) *
		(1 - step(__textureSourceRegionOrigin.x+__textureSourceRegionSize.x, pos.x)) *
		step(__textureSourceRegionOrigin.y, pos.y) *
		(1 - step(__textureSourceRegionOrigin.y+__textureSourceRegionSize.y, pos.y))
}

var __projectionMatrix mat4

func __vertex(position vec2, texCoord vec2, color vec4) (vec4, vec2, vec4) {
	return __projectionMatrix * vec4(position, 0, 1), texCoord, color
}
