#pragma once
// The clock's replies made from fuzz input, so that every target that drives the clock
// link reads its input the same way (and shares its corpus format).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FakePort.h"

namespace tarvel {

// Each reply: a count of chunks, then per chunk a delay byte (x16 ms), a length byte
// and the bytes.
inline void queueFuzzedReplies(test::FakePort& port, const uint8_t* data, size_t size) {
    size_t i = 0;
    while (i < size) {
        std::vector<test::Chunk> reply;
        const int chunks = data[i++] % 8;
        for (int c = 0; c < chunks && i + 1 < size; ++c) {
            const qint64 delay = qint64(data[i++]) * 16;
            const size_t want = data[i++];
            const size_t len = std::min(want, size - i);
            reply.push_back({delay, QByteArray(reinterpret_cast<const char*>(data + i), qsizetype(len))});
            i += len;
        }
        port.queueReply(reply);
    }
}

}  // namespace tarvel
