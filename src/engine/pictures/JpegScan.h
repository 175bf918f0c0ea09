// A second look at a JPG before the decoder (Debian's stb_image 2.27) reads it: a walk of every
// scan, bit by bit, that tells whether the decoder would take bits its data does not have.
#pragma once

#include <cstdint>
#include <span>

namespace kordava {

// Follows `bytes` as the decoder does: its markers and segments, the Huffman tables and restart
// interval they define, the frame's sampling, and each scan's entropy-coded bits through a bit
// buffer that fills and drains as the decoder's does (sequential and progressive scans, restart
// intervals). False when some read would need bits past the end of a scan's data, which is a
// marker the decoder stops at: the decoder then counts its bits below zero and shifts by 32 or
// more. Past the end of the file the decoder reads zeros, which is harmless. False also wherever
// the decoder would refuse the file on the way (a table it cannot build, a header it does not
// take, a table used that no segment defined), so true means it only takes bits that are there.
// Call it for pictures within the size limits only: a progressive one costs a bit for each of
// its coefficients.
bool JpegScansFitTheirData(std::span<const std::uint8_t> bytes);

}  // namespace kordava
