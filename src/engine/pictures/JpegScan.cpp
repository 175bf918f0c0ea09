// The scan walk: the decoder's reading of a JPG replayed without decoding pixels, to find reads
// that would run past the end of a scan's data.
#include "engine/pictures/JpegScan.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

namespace kordava {
namespace {

// Where each coefficient in zigzag order lies in its 8 x 8 block. A run in a damaged scan can
// step up to 15 places past the last; the decoder takes those as the last.
constexpr std::uint8_t kZigzag[64 + 15] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33,
    40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54,
    47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

constexpr unsigned kNoMarker = 0xFF;  // how the decoder notes that no marker is waiting
constexpr int kLookupBits = 9;        // codes this long or shorter are found by one look-up

bool IsRestart(unsigned marker) {
  return marker >= 0xD0 && marker <= 0xD7;
}

// One Huffman table: canonical codes from the sixteen counts of a DHT segment.
struct HuffmanTable {
  bool defined = false;
  unsigned total = 0;                           // codes in the table, at most 256
  std::uint32_t first[17] = {};                 // the first code of each length
  std::uint32_t end[17] = {};                   // one past the last code of each length
  std::uint16_t index[17] = {};                 // the symbol number of each length's first code
  std::uint8_t symbols[256] = {};               // in code order
  std::uint16_t lookup[1 << kLookupBits] = {};  // length << 8 | symbol; 0 for longer codes

  // False when the codes of some length do not fit in that many bits (the decoder refuses the
  // file then). `counts[1..16]` add up to at most 256.
  bool Build(const unsigned (&counts)[17]) {
    std::uint32_t code = 0;
    unsigned number = 0;
    for (int length = 1; length <= 16; ++length) {
      first[length] = code;
      index[length] = static_cast<std::uint16_t>(number);
      code += counts[length];
      number += counts[length];
      if (counts[length] != 0 && code > (1u << length)) return false;
      end[length] = code;
      code <<= 1;
    }
    total = number;
    return true;
  }

  // Once the symbols are read: the look-up for the short codes. The decoder's own look-up keeps
  // symbol numbers in a byte and takes 255 for "longer code", so a short code that is the 256th
  // of its table is not found there; it then reads 10 bits and a neighbour's symbol (and fails
  // its own assertion). That code is left out here, and Decode refuses it.
  void FillLookup() {
    std::fill(std::begin(lookup), std::end(lookup), std::uint16_t{0});
    for (int length = 1; length <= kLookupBits; ++length) {
      const int spread = kLookupBits - length;
      for (std::uint32_t code = first[length]; code < end[length]; ++code) {
        const unsigned number = index[length] + code - first[length];
        if (number == 255) continue;
        const unsigned symbol = symbols[number];
        const std::uint32_t from = code << spread;
        for (std::uint32_t i = 0; i < (1u << spread); ++i)
          lookup[from + i] = static_cast<std::uint16_t>(length << 8 | symbol);
      }
    }
  }

  // The code at the top of `top16` as length << 8 | symbol, or 0 when no code matches.
  unsigned Decode(std::uint32_t top16) const {
    if (const unsigned hit = lookup[top16 >> (16 - kLookupBits)]) return hit;
    for (int length = kLookupBits + 1; length <= 16; ++length) {
      // The shorter codes did not match, so `code` is at least this length's first code, unless
      // it is the short 256th code left out of the look-up.
      const std::uint32_t code = top16 >> (16 - length);
      if (code < first[length]) return 0;
      if (code < end[length]) {
        const std::uint32_t i = index[length] + code - first[length];
        return i < total ? static_cast<unsigned>(length) << 8 | symbols[i] : 0u;
      }
    }
    return 0;
  }
};

struct Component {
  unsigned id = 0;
  int h = 1, v = 1;         // sampling factors
  int x = 0, y = 0;         // its own size in samples
  int blocksWide = 0;       // blocks a row in the decoder's coefficient store
  int blocksHigh = 0;       // rows of blocks there
  unsigned dc = 0, ac = 0;  // the tables the last scan named for it
  // Progressive: for each block a bit for each coefficient not zero, in its natural place; bit 0
  // (the DC place) tells that a first DC pass has cleared the block, as the decoder's store of
  // coefficients starts uninitialised.
  std::vector<std::uint64_t> nonzero;
};

class ScanWalk {
 public:
  explicit ScanWalk(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Run() {
    if (NextMarker() != 0xD8) return false;
    unsigned marker = NextMarker();
    while (marker != 0xC0 && marker != 0xC1 && marker != 0xC2) {
      if (!Segment(marker)) return false;
      marker = NextMarker();
      // Before the frame the decoder steps over stray bytes between segments.
      while (marker == kNoMarker) {
        if (AtEnd()) return false;
        marker = NextMarker();
      }
    }
    progressive_ = marker == 0xC2;
    if (!Frame()) return false;
    marker = NextMarker();
    while (marker != 0xD9) {
      if (marker == 0xDA) {
        if (!ScanHeader() || !Scan()) return false;
        // A scan that ended before its data did: the decoder looks for the next 0xFF and takes
        // the byte after it as the marker.
        if (pending_ == kNoMarker) {
          while (!AtEnd()) {
            if (Get8() == 0xFF) {
              pending_ = Get8();
              break;
            }
          }
        }
      } else if (marker == 0xDC) {  // the number of lines, which must agree with the frame's
        const unsigned length = Get16(), lines = Get16();
        if (length != 4 || lines != height_) return false;
      } else if (!Segment(marker)) {
        return false;
      }
      marker = NextMarker();
    }
    return true;
  }

 private:
  // The file as the decoder reads it: zeros past its end.
  unsigned Get8() { return pos_ < bytes_.size() ? bytes_[pos_++] : 0u; }
  unsigned Get16() {
    const unsigned high = Get8();
    return high << 8 | Get8();
  }
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  void Skip(std::size_t n) { pos_ += std::min(n, bytes_.size() - std::min(pos_, bytes_.size())); }

  // The marker a scan stopped at, or the next one in the file after any 0xFF fill bytes
  // (kNoMarker when the next byte is not 0xFF).
  unsigned NextMarker() {
    if (pending_ != kNoMarker) {
      const unsigned marker = pending_;
      pending_ = kNoMarker;
      return marker;
    }
    unsigned byte = Get8();
    if (byte != 0xFF) return kNoMarker;
    while (byte == 0xFF) byte = Get8();
    return byte;
  }

  // The segments the decoder takes between others: restart interval, quantisation tables (only
  // stepped over), Huffman tables, application data and comments.
  bool Segment(unsigned marker) {
    if (marker == 0xDD) {
      if (Get16() != 4) return false;
      interval_ = static_cast<int>(Get16());
      return true;
    }
    if (marker == 0xDB) {
      int left = static_cast<int>(Get16()) - 2;
      while (left > 0) {
        const unsigned q = Get8();
        if ((q >> 4) > 1 || (q & 15) > 3) return false;
        const bool sixteen = (q >> 4) == 1;
        Skip(sixteen ? 128 : 64);
        left -= sixteen ? 129 : 65;
      }
      return left == 0;
    }
    if (marker == 0xC4) {
      int left = static_cast<int>(Get16()) - 2;
      while (left > 0) {
        const unsigned q = Get8();
        const unsigned kind = q >> 4, number = q & 15;  // kind 0: DC, 1: AC
        if (kind > 1 || number > 3) return false;
        unsigned counts[17] = {};
        unsigned total = 0;
        for (int length = 1; length <= 16; ++length) total += counts[length] = Get8();
        left -= 17;
        // More codes than the decoder's arrays hold: it would write past them.
        if (total > 256) return false;
        HuffmanTable& table = tables_[kind][number];
        if (!table.Build(counts)) return false;
        for (unsigned i = 0; i < total; ++i) table.symbols[i] = static_cast<std::uint8_t>(Get8());
        table.FillLookup();
        table.defined = true;
        left -= static_cast<int>(total);
      }
      return left == 0;
    }
    if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) {
      const unsigned length = Get16();
      if (length < 2) return false;
      Skip(length - 2);
      return true;
    }
    return false;  // no marker, or one the decoder does not know here
  }

  bool Frame() {
    const unsigned length = Get16();
    if (length < 11 || Get8() != 8) return false;
    height_ = Get16();
    const unsigned width = Get16();
    if (height_ == 0 || width == 0 || height_ > (1u << 24) || width > (1u << 24)) return false;
    componentCount_ = static_cast<int>(Get8());
    if (componentCount_ != 1 && componentCount_ != 3 && componentCount_ != 4) return false;
    if (length != 8 + 3u * static_cast<unsigned>(componentCount_)) return false;
    int hMax = 1, vMax = 1;
    for (int i = 0; i < componentCount_; ++i) {
      Component& c = components_[i];
      c.id = Get8();
      const unsigned sampling = Get8();
      c.h = static_cast<int>(sampling >> 4);
      c.v = static_cast<int>(sampling & 15);
      if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || Get8() > 3) return false;
      hMax = std::max(hMax, c.h);
      vMax = std::max(vMax, c.v);
    }
    const std::int64_t samples = std::int64_t{width} * height_;
    if (samples > INT_MAX || samples * componentCount_ > INT_MAX) return false;
    mcusWide_ = static_cast<int>((width + 8u * hMax - 1) / (8u * hMax));
    mcusHigh_ = static_cast<int>((height_ + 8u * vMax - 1) / (8u * vMax));
    for (int i = 0; i < componentCount_; ++i) {
      Component& c = components_[i];
      if (hMax % c.h != 0 || vMax % c.v != 0) return false;
      c.x = static_cast<int>((std::int64_t{width} * c.h + hMax - 1) / hMax);
      c.y = static_cast<int>((std::int64_t{height_} * c.v + vMax - 1) / vMax);
      c.blocksWide = mcusWide_ * c.h;
      c.blocksHigh = mcusHigh_ * c.v;
    }
    return true;
  }

  bool ScanHeader() {
    const unsigned length = Get16();
    scanCount_ = static_cast<int>(Get8());
    if (scanCount_ < 1 || scanCount_ > 4 || scanCount_ > componentCount_) return false;
    if (length != 6 + 2u * static_cast<unsigned>(scanCount_)) return false;
    for (int i = 0; i < scanCount_; ++i) {
      const unsigned id = Get8(), tables = Get8();
      int which = 0;
      while (which < componentCount_ && components_[which].id != id) ++which;
      if (which == componentCount_) return false;
      components_[which].dc = tables >> 4;
      components_[which].ac = tables & 15;
      if (components_[which].dc > 3 || components_[which].ac > 3) return false;
      order_[i] = which;
    }
    specStart_ = static_cast<int>(Get8());
    specEnd_ = static_cast<int>(Get8());
    const unsigned approximation = Get8();
    succHigh_ = static_cast<int>(approximation >> 4);
    succLow_ = static_cast<int>(approximation & 15);
    if (progressive_) {
      if (specStart_ > 63 || specEnd_ > 63 || specStart_ > specEnd_ || succHigh_ > 13 ||
          succLow_ > 13)
        return false;
    } else {
      if (specStart_ != 0 || succHigh_ != 0 || succLow_ != 0) return false;
      specEnd_ = 63;
    }
    // A table that no segment defined is memory the decoder never set.
    for (int i = 0; i < scanCount_; ++i) {
      const Component& c = components_[order_[i]];
      const bool dc = !progressive_ || (specStart_ == 0 && succHigh_ == 0);
      const bool ac = !progressive_ || specStart_ != 0;
      if ((dc && !tables_[0][c.dc].defined) || (ac && !tables_[1][c.ac].defined)) return false;
    }
    return true;
  }

  // The bit buffer, filled and drained as the decoder's: 32 bits, the next bit at the top,
  // whole bytes added while it holds 24 bits or fewer. `count_` is the decoder's number of bits
  // held; `real_` how many of them came from the file (at a marker the decoder stops reading and
  // then fills with zeros).
  void Refill() {
    do {
      unsigned byte = 0;
      if (!ended_) {
        byte = Get8();
        if (byte == 0xFF) {  // 0xFF 0x00 is a data byte 0xFF; 0xFF then anything else a marker
          unsigned next = Get8();
          while (next == 0xFF) next = Get8();
          if (next != 0) {
            pending_ = next;
            ended_ = true;
            return;
          }
        }
        real_ += 8;
      }
      buffer_ |= static_cast<std::uint32_t>(byte) << (24 - count_);
      count_ += 8;
    } while (count_ <= 24);
  }
  void RefillBelow(int n) {
    if (count_ < n) Refill();
  }
  // Takes `n` bits (1 to 16); false when the file has fewer.
  bool Take(int n) {
    if (n > real_) return false;
    buffer_ <<= n;
    count_ -= n;
    real_ -= n;
    return true;
  }
  bool Bits(int n, unsigned& value) {
    RefillBelow(n);
    value = buffer_ >> (32 - n);
    return Take(n);
  }
  bool Bit(bool& value) {
    RefillBelow(1);
    value = (buffer_ >> 31) != 0;
    return Take(1);
  }
  // A Huffman-coded symbol; false for a code the table lacks (the decoder stops there) or one
  // that runs past the data.
  bool Symbol(const HuffmanTable& table, unsigned& symbol) {
    RefillBelow(16);
    const unsigned hit = table.Decode(buffer_ >> 16);
    symbol = hit & 0xFF;
    return hit != 0 && Take(static_cast<int>(hit >> 8));
  }
  // `n` bits taken as a coefficient's signed value.
  bool Value(int n, int& value) {
    unsigned bits = 0;
    if (!Bits(n, bits)) return false;
    value =
        (bits >> (n - 1)) != 0 ? static_cast<int>(bits) : static_cast<int>(bits) - ((1 << n) - 1);
    return true;
  }

  void Reset() {
    buffer_ = 0;
    count_ = 0;
    real_ = 0;
    ended_ = false;
    pending_ = kNoMarker;
    todo_ = interval_ != 0 ? interval_ : INT_MAX;
    eobRun_ = 0;
  }
  // After each MCU (each block of a one-component scan) the decoder counts down the restart
  // interval; at its end it wants a restart marker next and ends the scan without one.
  bool NextMcu() {
    if (--todo_ > 0) return true;
    RefillBelow(24);
    if (!IsRestart(pending_)) return false;
    Reset();
    return true;
  }

  bool SequentialBlock(const Component& c) {
    RefillBelow(16);
    unsigned size = 0;
    if (!Symbol(tables_[0][c.dc], size) || size > 15) return false;
    if (size != 0) {
      RefillBelow(static_cast<int>(size));
      if (!Take(static_cast<int>(size))) return false;
    }
    const HuffmanTable& ac = tables_[1][c.ac];
    int k = 1;
    do {
      RefillBelow(16);
      unsigned rs = 0;
      if (!Symbol(ac, rs)) return false;
      const int bits = static_cast<int>(rs & 15), run = static_cast<int>(rs >> 4);
      if (bits == 0) {
        if (rs != 0xF0) break;  // end of block; 0xF0 is a run of sixteen zeros
        k += 16;
      } else {
        k += run + 1;
        RefillBelow(bits);
        if (!Take(bits)) return false;
      }
    } while (k < 64);
    return true;
  }

  std::uint64_t* BlockState(Component& c, std::size_t block) {
    return c.nonzero.empty() || block >= c.nonzero.size() ? nullptr : &c.nonzero[block];
  }

  bool DcBlock(Component& c, std::size_t block) {
    if (specEnd_ != 0) return false;  // the decoder takes no DC and AC in one scan
    RefillBelow(16);
    if (succHigh_ == 0) {
      std::uint64_t* state = BlockState(c, block);
      if (state == nullptr) return false;
      *state = 1;
      unsigned size = 0;
      if (!Symbol(tables_[0][c.dc], size) || size > 15) return false;
      if (size == 0) return true;
      RefillBelow(static_cast<int>(size));
      return Take(static_cast<int>(size));
    }
    bool bit = false;
    return Bit(bit);
  }

  bool AcBlock(Component& c, std::size_t block) {
    // Before the first DC pass the decoder would go by memory it never set.
    std::uint64_t* state = BlockState(c, block);
    if (state == nullptr || (*state & 1) == 0) return false;
    const HuffmanTable& table = tables_[1][c.ac];
    if (succHigh_ == 0) {
      if (eobRun_ != 0) {
        --eobRun_;
        return true;
      }
      int k = specStart_;
      do {
        RefillBelow(16);
        unsigned rs = 0;
        if (!Symbol(table, rs)) return false;
        const int bits = static_cast<int>(rs & 15), run = static_cast<int>(rs >> 4);
        if (bits == 0) {
          if (run < 15) {  // a run of 2^run + extra blocks ends here
            unsigned extra = 0;
            if (run != 0 && !Bits(run, extra)) return false;
            eobRun_ = (1 << run) + static_cast<int>(extra) - 1;
            break;
          }
          k += 16;
        } else {
          k += run;
          const int at = kZigzag[k++];
          int value = 0;
          if (!Value(bits, value)) return false;
          // The decoder keeps value << succLow in 16 bits, which can come out zero.
          const bool set = ((static_cast<std::uint32_t>(value) << succLow_) & 0xFFFF) != 0;
          *state = (*state & ~(std::uint64_t{1} << at)) | (std::uint64_t{set} << at);
        }
      } while (k <= specEnd_);
      return true;
    }
    // Refinement: a correction bit for each coefficient already non-zero, and new ones of ±1.
    bool bit = false;
    if (eobRun_ != 0) {
      --eobRun_;
      for (int k = specStart_; k <= specEnd_; ++k)
        if ((*state >> kZigzag[k] & 1) != 0 && !Bit(bit)) return false;
      return true;
    }
    int k = specStart_;
    do {
      unsigned rs = 0;
      if (!Symbol(table, rs)) return false;
      const int bits = static_cast<int>(rs & 15);
      int run = static_cast<int>(rs >> 4);
      bool newValue = false;
      if (bits == 0) {
        if (run < 15) {
          unsigned extra = 0;
          if (run != 0 && !Bits(run, extra)) return false;
          eobRun_ = (1 << run) - 1 + static_cast<int>(extra);
          run = 64;  // the rest of the block only takes correction bits
        }
      } else {
        if (bits != 1 || !Bit(bit)) return false;  // the sign of the new coefficient
        newValue = true;
      }
      while (k <= specEnd_) {
        const int at = kZigzag[k++];
        if ((*state >> at & 1) != 0) {
          if (!Bit(bit)) return false;
        } else {
          if (run == 0) {
            if (newValue) *state |= std::uint64_t{1} << at;
            break;
          }
          --run;
        }
      }
    } while (k <= specEnd_);
    return true;
  }

  bool Scan() {
    Reset();
    for (int n = 0; progressive_ && n < scanCount_; ++n) {
      Component& c = components_[order_[n]];
      if (c.nonzero.empty())
        c.nonzero.assign(static_cast<std::size_t>(c.blocksWide) * c.blocksHigh, 0);
    }
    if (scanCount_ == 1) {
      // One component: its blocks in rows, as many as its own size needs.
      Component& c = components_[order_[0]];
      const bool ac = progressive_ && specStart_ != 0;
      const int wide = (c.x + 7) >> 3, high = (c.y + 7) >> 3;
      for (int j = 0; j < high; ++j) {
        for (int i = 0; i < wide; ++i) {
          const std::size_t block = static_cast<std::size_t>(j) * c.blocksWide + i;
          const bool ok = !progressive_ ? SequentialBlock(c)
                          : ac          ? AcBlock(c, block)
                                        : DcBlock(c, block);
          if (!ok) return false;
          if (!NextMcu()) return true;
        }
      }
      return true;
    }
    for (int j = 0; j < mcusHigh_; ++j) {
      for (int i = 0; i < mcusWide_; ++i) {
        for (int n = 0; n < scanCount_; ++n) {
          Component& c = components_[order_[n]];
          for (int y = 0; y < c.v; ++y) {
            for (int x = 0; x < c.h; ++x) {
              const std::size_t block =
                  static_cast<std::size_t>(j * c.v + y) * c.blocksWide + i * c.h + x;
              if (!(progressive_ ? DcBlock(c, block) : SequentialBlock(c))) return false;
            }
          }
        }
        if (!NextMcu()) return true;
      }
    }
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  unsigned pending_ = kNoMarker;  // a marker met in a scan's data, for the marker loop

  HuffmanTable tables_[2][4];  // [DC, AC][number]
  int interval_ = 0;           // MCUs between restart markers, 0 for none

  bool progressive_ = false;
  unsigned height_ = 0;
  int componentCount_ = 0;
  Component components_[4];
  int mcusWide_ = 0, mcusHigh_ = 0;

  int scanCount_ = 0;
  int order_[4] = {};
  int specStart_ = 0, specEnd_ = 0, succHigh_ = 0, succLow_ = 0;

  std::uint32_t buffer_ = 0;
  int count_ = 0, real_ = 0;
  bool ended_ = false;
  int todo_ = 0;
  int eobRun_ = 0;
};

}  // namespace

bool JpegScansFitTheirData(std::span<const std::uint8_t> bytes) {
  return ScanWalk(bytes).Run();
}

}  // namespace kordava
