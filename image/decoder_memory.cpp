#include "image/decoder_memory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Each block carries its size in front of it, at the alignment malloc gives.
constexpr std::size_t headerBytes = alignof(std::max_align_t);

struct DecoderMemory {
    std::size_t held = 0;      // by every block not yet released
    std::size_t heldAtStart = 0;
    std::size_t limit = std::numeric_limits<std::size_t>::max(); // above heldAtStart
    std::size_t peak = 0;      // above heldAtStart
};

DecoderMemory memory;

std::size_t& sizeOf(void* block)
{
    return *reinterpret_cast<std::size_t*>(static_cast<unsigned char*>(block) - headerBytes);
}

// Whether the decoder may hold size bytes more than it does now.
bool mayTake(std::size_t size)
{
    const std::size_t above = memory.held > memory.heldAtStart ? memory.held - memory.heldAtStart : 0;
    return size <= memory.limit && above <= memory.limit - size;
}

void take(std::size_t size)
{
    memory.held += size;
    if (memory.held > memory.heldAtStart && memory.held - memory.heldAtStart > memory.peak) {
        memory.peak = memory.held - memory.heldAtStart;
    }
}

} // namespace

void startDecoderBudget(std::size_t bytes)
{
    memory.heldAtStart = memory.held;
    memory.limit = bytes;
    memory.peak = 0;
}

void endDecoderBudget()
{
    memory.limit = std::numeric_limits<std::size_t>::max();
}

std::size_t decoderPeakBytes()
{
    return memory.peak;
}

void* allocateForDecoder(std::size_t size)
{
    if (size > std::numeric_limits<std::size_t>::max() - headerBytes || !mayTake(size)) {
        return nullptr;
    }
    // Large blocks come straight from the system, already zero: calloc
    // touches none of their pages.
    void* raw = std::calloc(1, headerBytes + size);
    if (raw == nullptr) {
        return nullptr;
    }
    void* block = static_cast<unsigned char*>(raw) + headerBytes;
    sizeOf(block) = size;
    take(size);
    return block;
}

void* reallocateForDecoder(void* block, std::size_t newSize)
{
    if (block == nullptr) {
        return allocateForDecoder(newSize);
    }
    const std::size_t oldSize = sizeOf(block);
    if (newSize <= oldSize) {
        return block; // a smaller size fits where it is
    }
    // A new zeroed block and a copy, rather than realloc and zeroing what it
    // added: the added part is touched only as the decoder writes it. Both
    // are held for a moment, and counted so.
    void* grown = allocateForDecoder(newSize);
    if (grown == nullptr) {
        return nullptr;
    }
    std::memcpy(grown, block, oldSize);
    releaseForDecoder(block);
    return grown;
}

void releaseForDecoder(void* block)
{
    if (block == nullptr) {
        return;
    }
    memory.held -= sizeOf(block);
    std::free(static_cast<unsigned char*>(block) - headerBytes);
}
