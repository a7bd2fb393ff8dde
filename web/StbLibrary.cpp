// The stb image and font readers, compiled for the web build. Natively they come compiled in Debian's libstb
// (its headers say what to call, the library holds the code); WebAssembly cannot link that library, so the same
// headers are compiled here with their implementations.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
