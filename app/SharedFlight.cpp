/*
 * Turns the text of a recorded flight into a compact checksummed envelope and back, carried either
 * as a file or as base64url link text. packFlight compresses the text and puts a header before it;
 * unpackFlight tests that header field by field, decompresses, and lets only a recording this game
 * can replay through, any other outcome being a FlightRefusal with its message. Compression finds
 * repeats with hash chains and codes each step through an adaptive binary range coder. Both
 * directions start from a fresh Model and must adapt it by the same steps in the same order, so a
 * change to a put needs its twin in the get, and alters how flights already packed decode.
 */
#include "app/SharedFlight.h"

#include "app/Replay.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace app {

namespace {

// ---- the range coder ------------------------------------------------------------------

constexpr int kProbBits = 11;
// 1024 of 2048: both bit values start equally likely. A probability here is the chance of a 0 bit,
// in 2048ths.
constexpr uint16_t kProbInit = 1u << (kProbBits - 1);
// Each coded bit moves its probability 1/32 of the way to the limit: from 1024 a 0 gives 1056, a 1
// gives 992. The shift rounds down, so values stay within 31..2017 and neither bit value ever
// becomes impossible to code.
constexpr int kMoveBits = 5;
// Between bits the range is kept at 2^24 or more, so range_ >> kProbBits is at least 8192 and both
// parts of a split are non-empty.
constexpr uint32_t kTop = 1u << 24;

// Narrows an interval [low_, low_ + range_) with every bit coded; the bytes sent name a point
// inside the last interval. The Decoder repeats the same splits, so the arithmetic of the two
// classes must stay identical.
class Encoder {
public:
    // Splits the range in proportion to p: a 0 keeps the lower part, a 1 the upper. With p = 1024
    // and the full starting range, the bound is 0x1FFFFF * 1024 = 0x7FFFFC00, about half. A likely
    // bit shrinks the range little and so costs little output.
    void bit(uint16_t& p, unsigned b) {
        const uint32_t bound = (range_ >> kProbBits) * p;
        if (!b) {
            range_ = bound;
            p = uint16_t(p + (((1u << kProbBits) - p) >> kMoveBits));
        } else {
            low_ += bound;
            range_ -= bound;
            p = uint16_t(p - (p >> kMoveBits));
        }
        while (range_ < kTop) {
            range_ <<= 8;
            shiftLow();
        }
    }
    // Codes bits at even odds, highest first, halving the range for each; used where modelling
    // them would gain nothing.
    void direct(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            range_ >>= 1;
            if ((value >> i) & 1u) low_ += range_;
            while (range_ < kTop) {
                range_ <<= 8;
                shiftLow();
            }
        }
    }
    // Five shifts push out the held-back byte and the four bytes of low_. The output is moved
    // away, so the encoder is finished after this call.
    std::string finish() {
        for (int i = 0; i < 5; ++i) shiftLow();
        return std::move(out_);
    }

private:
    void shiftLow() {
        // The top byte can leave only once no later carry can change it. A top byte of 0xFF
        // without a carry is merely counted, since a carry would ripple through it. With 0x12 held
        // and two 0xFF waiting, a carry sends 13 00 00, no carry sends 12 FF FF.
        if (uint32_t(low_) < 0xFF000000u || (low_ >> 32) != 0) {
            const auto carry = uint8_t(low_ >> 32);
            uint8_t temp = cache_;
            do {
                out_.push_back(char(uint8_t(temp + carry)));
                temp = 0xFF;
            } while (--cacheSize_ != 0);
            cache_ = uint8_t(low_ >> 24);
        }
        ++cacheSize_;
        // Drops the byte just moved to cache_ or counted as a waiting 0xFF, along with the carry
        // bit.
        low_ = (low_ & 0x00FFFFFFu) << 8;
    }
    uint64_t low_ = 0;
    uint32_t range_ = 0xFFFFFFFFu;
    uint8_t cache_ = 0;
    // Counts the held byte plus the 0xFF bytes waiting behind it. Starting at 1 makes the first
    // byte sent the initial zero of cache_, which the decoder reads and shifts away.
    uint64_t cacheSize_ = 1;
    std::string out_;
};

// Follows the encoder's interval from the other side: code_ is the input's distance above the
// interval's low end, so comparing it with the bound tells which part the encoder chose.
class Decoder {
public:
    explicit Decoder(std::string_view in) : in_(in) {
        // Five bytes go into a 32-bit code: the leading zero byte falls off the top. With one more
        // byte for each normalising shift, this reads exactly as many bytes as the encoder wrote,
        // so an intact payload does not overrun.
        for (int i = 0; i < 5; ++i) code_ = (code_ << 8) | next();
    }
    unsigned bit(uint16_t& p) {
        const uint32_t bound = (range_ >> kProbBits) * p;
        unsigned b;
        if (code_ < bound) {
            range_ = bound;
            p = uint16_t(p + (((1u << kProbBits) - p) >> kMoveBits));
            b = 0;
        } else {
            code_ -= bound;
            range_ -= bound;
            p = uint16_t(p - (p >> kMoveBits));
            b = 1;
        }
        normalize();
        return b;
    }
    uint32_t direct(int bits) {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i) {
            range_ >>= 1;
            const uint32_t b = code_ >= range_ ? 1u : 0u;
            if (b) code_ -= range_;
            v = (v << 1) | b;
            normalize();
        }
        return v;
    }
    /// Read past the end of the payload: it was not made by the encoder.
    bool overrun() const { return overrun_; }

private:
    uint32_t next() {
        // Past the end the decoder goes on with zero bytes and only raises the flag;
        // decompressText must look at overrun() to stop.
        if (at_ >= in_.size()) {
            overrun_ = true;
            return 0;
        }
        return uint8_t(in_[at_++]);
    }
    void normalize() {
        while (range_ < kTop) {
            range_ <<= 8;
            code_ = (code_ << 8) | next();
        }
    }
    std::string_view in_;
    size_t at_ = 0;
    uint32_t range_ = 0xFFFFFFFFu, code_ = 0;
    bool overrun_ = false;
};

/// A bit tree of `Bits` levels: a symbol of Bits bits, most significant first.
template <int Bits> struct BitTree {
    // Node m has the children 2m and 2m + 1, and entry 0 is unused. For Bits = 3 the symbol 5
    // (101) uses nodes 1, 3 and 6 and ends at m = 13; get() takes off the leading one, 13 - 8 = 5.
    std::array<uint16_t, 1u << Bits> p;
    BitTree() { p.fill(kProbInit); }
    void put(Encoder& e, uint32_t v) {
        uint32_t m = 1;
        for (int i = Bits - 1; i >= 0; --i) {
            const unsigned b = (v >> i) & 1u;
            e.bit(p[m], b);
            m = (m << 1) | b;
        }
    }
    uint32_t get(Decoder& d) {
        uint32_t m = 1;
        for (int i = 0; i < Bits; ++i) m = (m << 1) | d.bit(p[m]);
        return m - (1u << Bits);
    }
};

// ---- the model ----------------------------------------------------------------------

constexpr uint32_t kMinMatch = 2;
constexpr uint32_t kMaxMatch = kMinMatch + 8 + 8 + 256 - 1; // 273
constexpr int kSlots = 25; // distances below 2^24 (the text is at most 2^23 bytes)

/// Match lengths: 2..9 on 3 bits, 10..17 on 3 more, 18..273 on 8.
struct LengthCoder {
    uint16_t choice = kProbInit, choice2 = kProbInit;
    std::array<BitTree<3>, 4> low, mid;
    BitTree<8> high;
    // Needs len in 2..273 and ctx below 4. Length 12 gives v = 10, so the choice bits are 1 and 0
    // and the middle tree codes 2; get() adds up 2 + 8 + 2. The long lengths share one tree
    // whatever the ctx.
    void put(Encoder& e, uint32_t len, unsigned ctx) {
        uint32_t v = len - kMinMatch;
        if (v < 8) {
            e.bit(choice, 0);
            low[ctx].put(e, v);
        } else if (v < 16) {
            e.bit(choice, 1);
            e.bit(choice2, 0);
            mid[ctx].put(e, v - 8);
        } else {
            e.bit(choice, 1);
            e.bit(choice2, 1);
            high.put(e, v - 16);
        }
    }
    uint32_t get(Decoder& d, unsigned ctx) {
        if (!d.bit(choice)) return kMinMatch + low[ctx].get(d);
        if (!d.bit(choice2)) return kMinMatch + 8 + mid[ctx].get(d);
        return kMinMatch + 16 + high.get(d);
    }
};

/// Distances from 1: the number of bits (a slot), then the four bits below the top one
/// modelled per slot, then the rest as they are.
struct DistanceCoder {
    std::array<BitTree<5>, 4> slot;
    std::array<BitTree<4>, kSlots> high;
    // The number of significant bits in d: 1 for 1, 3 for 5, 7 for 100. It must not be given 0,
    // whose slot of 0 would wrap round in put().
    static unsigned slotOf(uint32_t d) {
        unsigned n = 0;
        while (d >> n) ++n;
        return n; // 1..24
    }
    // For d = 100 (1100100) the slot is 7, sent as 6. Of the six bits below the top one, 1001 goes
    // through the slot's tree and 00 goes out directly. get() rebuilds 1, then 11001, then
    // 1100100.
    void put(Encoder& e, uint32_t d, unsigned lenCtx) {
        const unsigned n = slotOf(d);
        slot[lenCtx].put(e, n - 1);
        const unsigned below = n - 1;
        const unsigned modelled = std::min(below, 4u);
        const unsigned rest = below - modelled;
        const uint32_t bits = d & ((1u << below) - 1u);
        if (modelled) {
            // The modelled bits, padded to four so each slot's tree has one shape.
            const uint32_t top = bits >> rest;
            // Distance 5 (101) has just two bits below the top, 01, so the tree codes 0100; get()
            // checks that the two padding bits are zero and shifts them off.
            high[n].put(e, top << (4 - modelled));
        }
        if (rest) e.direct(bits & ((1u << rest) - 1u), int(rest));
    }
    /// 0 when the slot is not one the encoder makes.
    uint32_t get(Decoder& d, unsigned lenCtx) {
        const unsigned n = slot[lenCtx].get(d) + 1;
        // Five bits can name slots up to 32, but the high array ends at index 24. The 0 returned
        // makes decompressText refuse the data.
        if (n >= kSlots) return 0;
        const unsigned below = n - 1;
        const unsigned modelled = std::min(below, 4u);
        const unsigned rest = below - modelled;
        uint32_t v = 1;
        if (modelled) {
            const uint32_t top = high[n].get(d);
            if (top & ((1u << (4 - modelled)) - 1u)) return 0; // padding is always zero
            v = (v << modelled) | (top >> (4 - modelled));
        }
        if (rest) v = (v << rest) | d.direct(int(rest));
        return v;
    }
};

/// Everything the coder adapts, the same on both sides.
struct Model {
    std::array<uint16_t, 4> isMatch, isRep;
    // One 256-entry bit tree for each possible previous byte, so what usually follows a given
    // character gets cheap to code.
    std::vector<uint16_t> literal = std::vector<uint16_t>(256 * 256, kProbInit); // by the byte before
    LengthCoder matchLen, repLen;
    DistanceCoder distance;
    // Selects the probabilities for the next step's kind and, as ctx, the length trees. A match
    // followed by a literal gives 2, two matches give 3.
    unsigned state = 0; ///< the kinds of the last two steps (bit set: a match)
    Model() {
        isMatch.fill(kProbInit);
        isRep.fill(kProbInit);
    }
    void putLiteral(Encoder& e, uint8_t prev, uint8_t c) {
        uint16_t* p = &literal[size_t(prev) << 8];
        uint32_t m = 1;
        for (int i = 7; i >= 0; --i) {
            const unsigned b = (c >> i) & 1u;
            e.bit(p[m], b);
            m = (m << 1) | b;
        }
    }
    uint8_t getLiteral(Decoder& d, uint8_t prev) {
        uint16_t* p = &literal[size_t(prev) << 8];
        uint32_t m = 1;
        while (m < 256) m = (m << 1) | d.bit(p[m]);
        return uint8_t(m - 256);
    }
    void advance(bool match) { state = ((state << 1) | (match ? 1u : 0u)) & 3u; }
    // Lengths 2, 3 and 4 each have their own slot tree, and 5 or more share the last: short
    // matches are coded apart because their distances are spread differently.
    static unsigned lenCtx(uint32_t len) { return std::min(len - kMinMatch, 3u); }
};

// ---- the match finder ---------------------------------------------------------------

constexpr int kHashBits = 16;
// Limits how many earlier positions are tried at one place, so highly repetitive text cannot make
// the search grow with the square of its length.
constexpr int kChainDepth = 48;
// A match this long ends the search at once; looking for a longer one would gain little.
constexpr uint32_t kGoodEnough = 96;

// Hash chains over three-byte sequences: head_ has the newest position for each hash, prev_ leads
// from a position to the next older one, and -1 ends a chain. Only a view of the text is kept, so
// the text must outlive the matcher.
class Matcher {
public:
    explicit Matcher(std::string_view s) : s_(s), head_(1u << kHashBits, -1), prev_(s.size(), -1) {}
    /// Adds position i (which needs two bytes after it) to the chains.
    void insert(size_t i) {
        // Positions must come in rising order, and one already added is ignored. compressText
        // relies on that: its look ahead adds i + 1, which the main loop then adds again. Linking
        // it twice would make the position its own predecessor.
        if (i + 2 >= s_.size() || i < inserted_) return;
        const uint32_t h = hash(i);
        prev_[i] = head_[h];
        head_[h] = int32_t(i);
        inserted_ = i + 1;
    }
    // Needs a < b; the limit counted from b then covers a as well. The two stretches may overlap,
    // which is how a run of one character becomes a match at distance 1.
    uint32_t common(size_t a, size_t b) const {
        const size_t limit = std::min<size_t>(kMaxMatch, s_.size() - b);
        uint32_t n = 0;
        while (n < limit && s_[a + n] == s_[b + n]) ++n;
        return n;
    }
    /// The longest earlier match at i (length 0 when none of three or more).
    std::pair<uint32_t, uint32_t> best(size_t i) const {
        uint32_t bestLen = 0, bestDist = 0;
        if (i + 2 >= s_.size()) return {0, 0};
        int32_t c = head_[hash(i)];
        // Position i itself may be in the chain already.
        if (c == int32_t(i)) c = prev_[size_t(c)];
        for (int depth = 0; c >= 0 && depth < kChainDepth; ++depth, c = prev_[size_t(c)]) {
            const auto at = size_t(c);
            // Only a candidate that also agrees at offset bestLen can beat the best so far, so one
            // comparison rejects most others. The index stays inside the text because the search
            // breaks off once a match reaches the end.
            if (s_[at + bestLen] != s_[i + bestLen]) continue;
            const uint32_t n = common(at, i);
            // The chain runs from near to far, so demanding a strictly longer match keeps the
            // smallest distance among equals.
            if (n > bestLen) {
                bestLen = n;
                bestDist = uint32_t(i - at);
                if (n >= kGoodEnough || i + n >= s_.size()) break;
            }
        }
        if (bestLen < 3) return {0, 0};
        // A short match far away costs more than its literals.
        if (bestLen == 3 && bestDist > (1u << 14)) return {0, 0};
        return {bestLen, bestDist};
    }

private:
    uint32_t hash(size_t i) const {
        const uint32_t v =
            uint32_t(uint8_t(s_[i])) | uint32_t(uint8_t(s_[i + 1])) << 8 | uint32_t(uint8_t(s_[i + 2])) << 16;
        // Takes the top bits of the product, which depend on all three bytes. Two sequences may
        // share a hash; common() compares the real bytes, so that costs time but not correctness.
        return (v * 2654435761u) >> (32 - kHashBits);
    }
    std::string_view s_;
    std::vector<int32_t> head_, prev_;
    size_t inserted_ = 0;
};

// ---- little-endian fields and the envelope ------------------------------------------

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
}
// Reads four bytes without a bounds check: the caller must know that at + 4 is within s.
uint32_t getU32(std::string_view s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + size_t(i)])) << (8 * i);
    return v;
}

// The envelope is 22 bytes before the payload: this mark at 0, format at 4, packing at 5, text
// size at 6, payload size at 10, payload checksum at 14, header checksum at 18. unpackFlight reads
// by these fixed offsets, so packFlight must keep the order and widths.
constexpr std::string_view kMagic = "VFLT";
constexpr uint8_t kStored = 0, kCompressed = 1;

OpenedFlight refuse(FlightRefusal why) {
    return {{}, why, refusalMessage(why)};
}

/// The replay line's format and version, checked against this game's.
OpenedFlight checkReplay(std::string text) {
    // Comments and blank lines may stand before it, as in any recording.
    std::string_view first;
    for (size_t at = 0; at < text.size();) {
        const size_t eol = std::min(text.find('\n', at), text.size());
        first = std::string_view(text).substr(at, eol - at);
        if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
        if (!first.empty() && first.front() != '#') break;
        // Forgets a skipped line, so text made up only of comments and blanks leaves first empty
        // and is refused as foreign.
        first = {};
        at = eol + 1;
    }
    constexpr std::string_view key = "replay ";
    if (first.substr(0, key.size()) != key) return refuse(FlightRefusal::Foreign);
    std::string_view rest = first.substr(key.size());
    const size_t space = rest.find(' ');
    // At most nine digits, so the number cannot overflow while it is added up.
    if (space == std::string_view::npos || space == 0 || space > 9) return refuse(FlightRefusal::Foreign);
    long long format = 0;
    for (char c : rest.substr(0, space)) {
        if (c < '0' || c > '9') return refuse(FlightRefusal::Foreign);
        format = format * 10 + (c - '0');
    }
    std::string_view version = rest.substr(space + 1);
    // Asking for two characters keeps a lone quote from counting as both the opening and the
    // closing one. The closing quote must end the line.
    if (version.size() < 2 || version.front() != '"' || version.back() != '"')
        return refuse(FlightRefusal::Foreign);
    version = version.substr(1, version.size() - 2);
    // The format comes before the version, so a recording in a later format is told apart from one
    // that merely comes from another release.
    if (format > kReplayFormat) return refuse(FlightRefusal::Newer);
    if (format != kReplayFormat || version != gameVersion()) {
        OpenedFlight f = refuse(FlightRefusal::OtherVersion);
        // version is a view into text, so the message has to be built while text is still in
        // place.
        f.message = "This flight was made by version " + std::string(version) +
                    " of the game, which flies differently from this one (" + gameVersion() +
                    "): it cannot be played here";
        return f;
    }
    return {std::move(text), FlightRefusal::None, {}};
}

} // namespace

std::string refusalMessage(FlightRefusal why) {
    switch (why) {
    case FlightRefusal::None:
        return "";
    case FlightRefusal::Empty:
        return "This flight is empty: there is nothing to play";
    case FlightRefusal::CutShort:
        return "This flight is cut short: part of it is missing";
    case FlightRefusal::Damaged:
        return "This flight is damaged: it was changed since it was shared";
    case FlightRefusal::Foreign:
        return "This is not a Vantorel flight";
    case FlightRefusal::Newer:
        return "This flight was made by a newer version of the game: update the game to watch it";
    case FlightRefusal::OtherVersion:
        return "This flight was made by another version of the game";
    case FlightRefusal::TooLarge:
        return "This flight is too large to open";
    case FlightRefusal::Unreadable:
        return "This flight cannot be read";
    }
    return "";
}

// The common reflected CRC-32, as zlib computes it; empty input gives 0. The table is built once,
// on the first call.
uint32_t crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = table[(c ^ uint8_t(ch)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// At each position chooses between repeating the last distance, a new match and a literal. No end
// mark is written: the decoder has to be told the text's size, which packFlight puts in the
// header.
std::string compressText(std::string_view s) {
    auto model = std::make_unique<Model>();
    Model& m = *model;
    Encoder e;
    Matcher finder(s);
    // The distance of the latest new match, 0 before there is one. Literals and repeats leave it
    // alone, and decompressText must track it identically.
    uint32_t rep = 0;
    size_t i = 0;
    auto repLength = [&](size_t at) -> uint32_t {
        return rep && at >= rep ? finder.common(at - rep, at) : 0;
    };
    while (i < s.size()) {
        finder.insert(i);
        const uint8_t prev = i ? uint8_t(s[i - 1]) : 0;
        const uint32_t repLen = repLength(i);
        auto [len, dist] = finder.best(i);
        // A repeat needs no distance coded, so it wins even when one byte shorter: 6 against 7
        // takes the repeat, 5 against 7 the new match. It also pays at length 2, which best()
        // never offers.
        bool useRep = repLen >= kMinMatch && repLen + 1 >= len;
        if (!useRep && len) {
            // One step of lazy matching: a longer match just after is worth a literal.
            finder.insert(i + 1);
            const auto next = finder.best(i + 1);
            // A match of 4 here gives way to one of 6 at the next position, but not to one of 5.
            // Zeroing len codes this byte as a literal, and the next round finds the longer match
            // again.
            if (next.first > len + 1 || repLength(i + 1) > len + 1) len = 0;
        }
        if (useRep) {
            e.bit(m.isMatch[m.state], 1);
            e.bit(m.isRep[m.state], 1);
            m.repLen.put(e, repLen, m.state);
            m.advance(true);
            // Positions covered by the match join the chains too, so later text can match from the
            // middle of it; position i itself was added at the top of the loop.
            for (size_t k = 1; k < repLen; ++k) finder.insert(i + k);
            i += repLen;
        } else if (len) {
            e.bit(m.isMatch[m.state], 1);
            e.bit(m.isRep[m.state], 0);
            m.matchLen.put(e, len, m.state);
            m.distance.put(e, dist, Model::lenCtx(len));
            rep = dist;
            m.advance(true);
            for (size_t k = 1; k < len; ++k) finder.insert(i + k);
            i += len;
        } else {
            e.bit(m.isMatch[m.state], 0);
            m.putLiteral(e, prev, uint8_t(s[i]));
            m.advance(false);
            ++i;
        }
    }
    return e.finish();
}

// Returns false for data the encoder could not have made; out may then hold a partial text that
// must not be used.
bool decompressText(std::string_view packed, size_t size, std::string& out) {
    out.clear();
    // Tested before reserve(), so a huge claimed size takes no memory.
    if (size > kMaxSharedFlightText) return false;
    out.reserve(size);
    auto model = std::make_unique<Model>();
    Model& m = *model;
    Decoder d(packed);
    uint32_t rep = 0;
    while (out.size() < size) {
        // Zeros after the end of the payload still decode to something, so without this test a
        // truncated payload would run on until size was reached.
        if (d.overrun()) return false;
        if (!d.bit(m.isMatch[m.state])) {
            out.push_back(char(m.getLiteral(d, out.empty() ? 0 : uint8_t(out.back()))));
            m.advance(false);
            continue;
        }
        uint32_t len, dist;
        if (d.bit(m.isRep[m.state])) {
            len = m.repLen.get(d, m.state);
            // Before the first new match rep is 0, and the distance check below turns such a
            // repeat away.
            dist = rep;
        } else {
            len = m.matchLen.get(d, m.state);
            dist = m.distance.get(d, Model::lenCtx(len));
            rep = dist;
        }
        // A distance before the start or a length past the end: not the encoder's.
        if (dist == 0 || dist > out.size() || len > size - out.size()) return false;
        const size_t from = out.size() - dist;
        // Copies byte by byte because the source may overlap what is being written: after "ab",
        // distance 2 and length 4 give "ababab".
        for (size_t k = 0; k < len; ++k) out.push_back(out[from + k]);
        m.advance(true);
    }
    // The last step may itself have read past the end, after the loop's own check.
    return !d.overrun();
}

// Gives an empty string for empty or oversized text, which callers must take as failure.
std::string packFlight(std::string_view text) {
    if (text.empty() || text.size() > kMaxSharedFlightText) return {};
    std::string payload = compressText(text);
    uint8_t packing = kCompressed;
    // Text that does not shrink is stored as it is, so the envelope adds no more than its header.
    if (payload.size() >= text.size()) {
        payload.assign(text);
        packing = kStored;
    }
    std::string out(kMagic);
    out.push_back(char(kSharedFlightFormat));
    out.push_back(char(packing));
    putU32(out, uint32_t(text.size()));
    putU32(out, uint32_t(payload.size()));
    putU32(out, crc32(payload));
    // Covers the 18 bytes written so far, the payload's checksum among them; it has to be computed
    // before anything else is appended.
    putU32(out, crc32(out));
    out.append(payload);
    return out;
}

// The order of the checks decides which refusal is reported: kind of file first, then format, then
// the header's integrity, and only after that the sizes it claims.
OpenedFlight unpackFlight(std::string_view b) {
    if (b.size() > kMaxSharedFlightFile) return refuse(FlightRefusal::TooLarge);
    if (b.empty()) return refuse(FlightRefusal::Empty);
    // Compares as many bytes as there are, so "VF" alone counts as a flight cut short, while "XF"
    // is foreign.
    const size_t magic = std::min(b.size(), kMagic.size());
    if (b.substr(0, magic) != kMagic.substr(0, magic)) return refuse(FlightRefusal::Foreign);
    if (b.size() <= kMagic.size()) return refuse(FlightRefusal::CutShort);
    const auto format = uint8_t(b[4]);
    // Judged before the header's length and checksum, since a later format might lay the header
    // out differently.
    if (format > kSharedFlightFormat) return refuse(FlightRefusal::Newer);
    if (b.size() < kSharedFlightHeader) return refuse(FlightRefusal::CutShort);
    if (format == 0 || crc32(b.substr(0, 18)) != getU32(b, 18)) return refuse(FlightRefusal::Damaged);
    const auto packing = uint8_t(b[5]);
    const uint32_t size = getU32(b, 6), payloadSize = getU32(b, 10);
    if (size > kMaxSharedFlightText) return refuse(FlightRefusal::TooLarge);
    if (packing > kCompressed || size == 0) return refuse(FlightRefusal::Damaged);
    const std::string_view payload = b.substr(kSharedFlightHeader);
    // Missing bytes mean a cut, while extra bytes or a wrong checksum mean damage.
    if (payload.size() < payloadSize) return refuse(FlightRefusal::CutShort);
    if (payload.size() > payloadSize || crc32(payload) != getU32(b, 14))
        return refuse(FlightRefusal::Damaged);
    std::string text;
    if (packing == kStored) {
        if (payloadSize != size) return refuse(FlightRefusal::Damaged);
        text.assign(payload);
    } else if (!decompressText(payload, size, text)) {
        return refuse(FlightRefusal::Damaged);
    }
    return checkReplay(std::move(text));
}

namespace {
// A character's place is its six-bit value; the ranges in fromBase64Url must agree with this
// order.
constexpr std::string_view kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

std::string toBase64Url(std::string_view b) {
    std::string out;
    // The exact length without padding: 1 byte makes 2 characters, 2 make 3, 3 make 4.
    out.reserve((b.size() * 4 + 2) / 3);
    size_t i = 0;
    for (; i + 3 <= b.size(); i += 3) {
        const uint32_t v =
            uint32_t(uint8_t(b[i])) << 16 | uint32_t(uint8_t(b[i + 1])) << 8 | uint8_t(b[i + 2]);
        for (int k = 3; k >= 0; --k) out.push_back(kBase64Url[(v >> (6 * k)) & 63u]);
    }
    const size_t left = b.size() - i;
    // One or two bytes left over are filled up with zero bits and written without "=": the single
    // byte 0xFF becomes "_w".
    if (left) {
        uint32_t v = uint32_t(uint8_t(b[i])) << 16;
        if (left == 2) v |= uint32_t(uint8_t(b[i + 1])) << 8;
        out.push_back(kBase64Url[(v >> 18) & 63u]);
        out.push_back(kBase64Url[(v >> 12) & 63u]);
        if (left == 2) out.push_back(kBase64Url[(v >> 6) & 63u]);
    }
    return out;
}

// Accepts only the 64 characters of the alphabet, so padding, spaces and line breaks make it fail.
bool fromBase64Url(std::string_view t, std::string& out) {
    out.clear();
    out.reserve(t.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : t) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-')
            v = 62;
        else if (c == '_')
            v = 63;
        else
            return false;
        // Old bits run off the top of acc harmlessly: at most 12 bits are pending at any moment,
        // and those above them have already been written.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char(uint8_t(acc >> bits)));
        }
    }
    // Fewer than eight bits may remain; they are the encoder's zero filler and are dropped.
    return true;
}

std::string flightLink(std::string_view packed) {
    // Spares encoding something far too long. The estimate counts whole groups of four, up to 2
    // above the true length, so the slack of 4 keeps it from turning away a link that fits; the
    // exact test follows.
    if ((packed.size() + 2) / 3 * 4 > kMaxFlightLinkChars + 4) return {};
    std::string link = toBase64Url(packed);
    if (link.size() > kMaxFlightLinkChars) return {};
    return link;
}

OpenedFlight openFlightLink(std::string_view link) {
    // The key is optional, so both the whole fragment and the bare data open. It is removed first
    // and does not count towards the length limit.
    if (link.substr(0, kFlightLinkKey.size()) == kFlightLinkKey) link.remove_prefix(kFlightLinkKey.size());
    if (link.size() > kMaxFlightLinkChars) return refuse(FlightRefusal::TooLarge);
    if (link.empty()) return refuse(FlightRefusal::Empty);
    std::string bytes;
    if (!fromBase64Url(link, bytes)) return refuse(FlightRefusal::Damaged);
    return unpackFlight(bytes);
}

// The extension alone is enough, even for a file that does not exist; other names are opened and
// judged by their first four bytes.
bool isFlightFile(const std::string& path) {
    constexpr std::string_view ext = ".vflight";
    if (path.size() >= ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
        return true;
    std::ifstream f(path, std::ios::binary);
    char head[4] = {};
    return f.read(head, 4) && std::string_view(head, 4) == kMagic;
}

OpenedFlight readFlightFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        OpenedFlight f = refuse(FlightRefusal::Unreadable);
        f.message += ": it is a folder";
        return f;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        OpenedFlight f = refuse(FlightRefusal::Unreadable);
        f.message += ": " + ec.message();
        return f;
    }
    // Checked from the size on disk, before a buffer of that size is allocated.
    if (size > kMaxSharedFlightFile) return refuse(FlightRefusal::TooLarge);
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size_t(size), '\0');
    // A file that cannot be opened, or has shrunk since it was measured, fails here; an empty one
    // passes and is refused by unpackFlight as empty.
    if (!in.read(bytes.data(), std::streamsize(size))) return refuse(FlightRefusal::Unreadable);
    return unpackFlight(bytes);
}

std::string flightFileName(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    char buf[64];
    std::strftime(buf, sizeof buf, "flight-%Y%m%d-%H%M%S.vflight", &t);
    return buf;
}

// Returns the path written, or an empty string with error set. An existing file is not
// overwritten, and an empty dir means the current folder.
std::string writeFlightFile(const std::string& dir, std::string_view packed, std::time_t when,
                            std::string& error) {
    const std::string name = flightFileName(when);
    // Cuts off the 8 characters of ".vflight", so a second flight in the same second gets "-2"
    // before the extension, and so on up to "-999".
    const std::string stem = name.substr(0, name.size() - 8);
    for (int n = 1; n < 1000; ++n) {
        const std::filesystem::path path = std::filesystem::path(dir.empty() ? "." : dir) /
                                           (n == 1 ? name : stem + "-" + std::to_string(n) + ".vflight");
        // "x": made new, or not at all when a file of that name is there.
        FILE* f = std::fopen(path.string().c_str(), "wbx");
        if (!f) {
            // Only a name already taken moves on to the next number; any other failure would
            // repeat for every name, so it ends the attempt.
            if (errno == EEXIST) continue;
            error = "cannot write " + path.string() + ": " + std::strerror(errno);
            return {};
        }
        const bool wrote = std::fwrite(packed.data(), 1, packed.size(), f) == packed.size();
        // Buffered bytes may reach the disk only on closing, so a full disk can show up here even
        // though fwrite succeeded.
        const bool closed = std::fclose(f) == 0;
        if (!wrote || !closed) {
            error = "cannot write " + path.string();
            // Removes the partial file, so that no truncated flight is left under a valid name.
            std::filesystem::remove(path);
            return {};
        }
        return path.string();
    }
    error = "too many flights shared in one second";
    return {};
}

} // namespace app
