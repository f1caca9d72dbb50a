#pragma once

#include <cstddef>

// Every buffer the image decoder allocates comes from here, so that what it
// holds is counted and can be held to a budget set before a decode starts.
// One decode at a time, on one thread, like the decoder's own settings.

// Until endDecoderBudget, an allocation that would take what the decoder
// holds past bytes more than it held at this call fails; the decoder then
// refuses the image.
void startDecoderBudget(std::size_t bytes);
void endDecoderBudget();
// The most the decoder held at once since startDecoderBudget, over what it
// held at that call.
std::size_t decoderPeakBytes();

// The decoder's malloc, realloc and free. Memory comes zeroed, so a damaged
// file cannot carry what the heap held into an image; what the decoder has
// not yet written is never touched.
void* allocateForDecoder(std::size_t size);
void* reallocateForDecoder(void* block, std::size_t newSize);
void releaseForDecoder(void* block);
