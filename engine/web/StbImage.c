/* The stb image reader and PNG writer the renderer uses. The desktop links Debian's
 * libstb; the page compiles the same headers (libstb-dev) in here. Not our code, so its
 * warnings are off (see CMakeLists.txt). */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_NO_SIMD
#include <stb_image.h>
#include <stb_image_write.h>
