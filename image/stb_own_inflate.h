#pragma once

// The image decoder's own inflater, built apart from its image formats
// (stb_own_inflate_impl.cpp), with its allocations counted like theirs:
// the data inflated into a buffer of initialSize bytes, grown as needed;
// null when it does not inflate. The same arguments as the decoder's
// stbi_zlib_decode_malloc_guesssize_headerflag.
char* stbOwnInflate(const char* buffer, int len, int initialSize, int* outlen, int parseHeader);
