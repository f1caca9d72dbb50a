#pragma once

// stb_image as any program would build it, beside the viewer's: the C
// library's allocator, its own inflater, every check of its own and none
// of the viewer's. What the benchmark measures the viewer's loading
// against.
#ifdef __cplusplus
extern "C" {
#endif
// stbi_load_from_memory's answer; release it with stbAloneFree.
unsigned char* stbAloneLoad(const unsigned char* bytes, int size, int* width, int* height, int channels);
void stbAloneFree(unsigned char* pixels);
void stbAloneBottomRowFirst(int bottomRowFirst);
#ifdef __cplusplus
}
#endif
