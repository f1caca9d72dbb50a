// The image encoder's implementation. Its JPEG writer shifts negative
// values left, which is well defined on every compiler we build with but
// flagged by the undefined-behaviour sanitizer, so this one file is built
// without that single check.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
