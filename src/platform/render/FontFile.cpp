// The one translation unit that holds stb_truetype's code, and the check that walks a font the way stb_truetype
// will. The walk repeats stb_truetype's own reads (table lookup, character map search, glyph location, outline,
// metrics, kerning) in the same order and with the same integer types, but every read is checked against the
// table it belongs to; stb_truetype then reads exactly what the walk has proven to be there.
#include "platform/render/FontFile.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "platform/content/ContentLimits.h"

namespace platform {

// Returns a list built on the first call and kept for the rest of the program, so callers may hold
// the reference. It has 95 + 96 + 20 = 211 entries. A character added here is also one that
// CheckFont must find readable in the font.
const std::vector<uint32_t>& FontCharset() {
    static const std::vector<uint32_t> charset = [] {
        std::vector<uint32_t> cps;
        // Stops at 126 because 127 is a control character; the next loop starts at 160 for the
        // same reason, 128 to 159 being controls.
        for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
        for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
        // These are not in ascending order (0x20AC follows 0x2715), so the list as a whole cannot
        // be searched by halves.
        for (uint32_t c : {0x2022u, 0x2026u, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2713u, 0x2715u, 0x20ACu,
                           0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x25B2u, 0x25B6u, 0x25BCu, 0x25C0u})
            cps.push_back(c);
        return cps;
    }();
    return charset;
}

namespace {

constexpr int kMaxComponentDepth = 8;    // composite glyphs inside composite glyphs
constexpr int kMaxGlyphVertices = 4096;  // of one glyph's outline, composites expanded: baking time grows with it
constexpr int kMaxGlyphEms = 4;          // a glyph's box, each way
constexpr int kMinUnitsPerEm = 16;       // the smallest the format allows

// Where a read may go: a table's bytes, as offsets into the file.
struct Range {
    // Half open: end is one past the last byte. The default 0 to 0 stands for a table the font
    // lacks, and for a glyph with no outline.
    uint64_t begin = 0, end = 0;
};

// One pass over one font. Run calls the steps in a fixed order, because later ones dereference
// what earlier ones have read and bounded: Header proves the directory, Tables fills the table
// ranges and counts, CharacterMap sets the range that FindGlyphIndex searches, and the glyph
// checks use all of these. The first problem ends the walk and leaves its reason in why_.
class FontWalk {
public:
    explicit FontWalk(const std::vector<uint8_t>& bytes) : data_(bytes) {}

    bool Run(std::string& problem) {
        if (!Header() || !Tables() || !CharacterMap()) return Failed(problem);
        // Glyph 0 is put in up front because it is what a character without a mapping is drawn
        // with. The set makes glyphs shared by several characters get checked once.
        std::set<uint32_t> glyphs{0};
        for (uint32_t cp : FontCharset()) {
            std::optional<uint32_t> g = FindGlyphIndex(static_cast<int>(cp));
            if (!g) return Failed(problem);
            glyphs.insert(*g);
        }
        for (uint32_t g : glyphs) {
            // The character map can hold numbers beyond the glyph count, so this comes before the
            // checks that use the number to index loca and hmtx.
            if (g >= numGlyphs_) {
                why_ = "its character map names glyph " + std::to_string(g) + " of only " + std::to_string(numGlyphs_);
                return Failed(problem);
            }
            // Starts empty for each glyph: it holds the composites being expanded at the moment,
            // not those already visited.
            std::vector<uint32_t> chain;
            if (!Metrics(g) || !Box(g) || Vertices(g, chain) < 0) return Failed(problem);
        }
        return true;
    }

private:
    bool Failed(std::string& problem) {
        problem = why_;
        return false;
    }
    // Returns false so that a bool step can record its reason and leave in one statement. Vertices
    // ignores the result and returns -1 itself.
    bool Fail(std::string why) {
        why_ = std::move(why);
        return false;
    }

    // Compares n with the room left instead of adding it to at, so a huge n cannot wrap round and
    // pass. In a range of 100 to 110, two bytes at 108 fit (2 <= 2) and four do not.
    bool Inside(uint64_t at, uint64_t n, const Range& r) const {
        return at >= r.begin && at <= r.end && n <= r.end - at;
    }
    // Reads of stb_truetype's kinds; nullopt (with the reason set) outside the range.
    std::optional<uint8_t> U8(uint64_t at, const Range& r, const char* what) {
        if (!Inside(at, 1, r)) return Outside(what);
        return data_[at];
    }
    std::optional<uint16_t> U16(uint64_t at, const Range& r, const char* what) {
        if (!Inside(at, 2, r)) return Outside(what);
        // Font files store the high byte first: bytes 1 and 2 read as 1 * 256 + 2 = 258.
        return static_cast<uint16_t>(data_[at] << 8 | data_[at + 1]);
    }
    std::optional<int16_t> S16(uint64_t at, const Range& r, const char* what) {
        const auto v = U16(at, r, what);
        if (!v) return std::nullopt;
        return static_cast<int16_t>(*v);
    }
    std::optional<uint32_t> U32(uint64_t at, const Range& r, const char* what) {
        if (!Inside(at, 4, r)) return Outside(what);
        // The bytes are widened before shifting, since a byte promoted to a signed int could be
        // shifted into its sign bit.
        return static_cast<uint32_t>(data_[at]) << 24 | static_cast<uint32_t>(data_[at + 1]) << 16 |
               static_cast<uint32_t>(data_[at + 2]) << 8 | data_[at + 3];
    }
    // The nullopt_t result converts to whichever optional the caller returns. Callers with another
    // return type use it just to record the reason.
    std::nullopt_t Outside(const char* what) {
        why_ = std::string("its ") + what + " reaches past its table";
        return std::nullopt;
    }

    bool Header() {
        const Range file{0, data_.size()};
        // The header is 12 bytes long, so this test is what allows the unchecked dereferences of
        // the reads at 0 and 4 below.
        if (data_.size() < 12) return Fail("not a TrueType font (too short)");
        const uint32_t tag = *U32(0, file, "header");
        if (tag == 0x74746366u) return Fail("a font collection; the game reads one plain TrueType font");
        if (tag == 0x4F54544Fu) return Fail("a font with PostScript outlines; the game reads TrueType outlines");
        if (tag != 0x00010000u && tag != 0x74727565u) return Fail("not a TrueType font");
        numTables_ = *U16(4, file, "header");
        // Each directory entry takes 16 bytes. With the whole directory proven here, the loop
        // below and Table can dereference their reads of it directly.
        if (!Inside(12, 16ull * numTables_, file)) return Fail("its table directory reaches past the end of the file");
        // Every table whole, and matching the checksum the directory keeps of it (a flipped byte anywhere
        // shows; the head table's own sum of the file, bytes 8 to 11, is left out of it as the format says).
        for (uint32_t i = 0; i < numTables_; ++i) {
            const uint64_t entry = 12 + 16ull * i;
            const std::string tag(data_.begin() + static_cast<std::ptrdiff_t>(entry),
                                  data_.begin() + static_cast<std::ptrdiff_t>(entry + 4));
            const uint32_t sum = *U32(entry + 4, file, "directory");
            const uint64_t offset = *U32(entry + 8, file, "directory"), length = *U32(entry + 12, file, "directory");
            // Must come before the sum, which indexes the file's bytes directly.
            if (!Inside(offset, length, file)) return Fail("cut short: its '" + tag + "' table ends past the file");
            uint32_t actual = 0;
            for (uint64_t at = offset; at < offset + length; at += 4) {
                uint32_t word = 0;
                // Builds one big-endian word, with zeros for bytes past the table's end: a table
                // of 6 bytes gives a second word of bytes 4, 5, 0, 0.
                for (uint64_t b = at; b < at + 4; ++b) word = word << 8 | (b < offset + length ? data_[b] : 0);
                if (tag == "head" && at == offset + 8) word = 0;
                // Wraps modulo 2 to the 32nd, which is how the stored checksum is formed.
                actual += word;
            }
            if (actual != sum) return Fail("damaged: its '" + tag + "' table does not match its checksum");
        }
        return true;
    }

    // stb_truetype takes the first entry of a tag.
    std::optional<Range> Table(const char* tag) {
        for (uint32_t i = 0; i < numTables_; ++i) {
            const uint64_t at = 12 + 16ull * i;
            if (std::equal(tag, tag + 4, data_.begin() + static_cast<std::ptrdiff_t>(at))) {
                const Range file{0, data_.size()};
                const uint64_t offset = *U32(at + 8, file, "directory"), length = *U32(at + 12, file, "directory");
                if (!Inside(offset, length, file)) {
                    why_ = std::string("its '") + tag + "' table reaches past the end of the file";
                    return std::nullopt;
                }
                return Range{offset, offset + length};
            }
        }
        // A missing table is not an error here: it gives an empty range at 0, while nullopt means
        // a table that does not fit the file. Tables decides which ones may be missing.
        return Range{};
    }

    bool Tables() {
        // Runs in parallel with tags below: the two lists must keep the same order and length.
        std::optional<Range>* tables[] = {&cmap_, &loca_, &head_, &glyf_, &hhea_, &hmtx_, &kern_, &maxp_};
        const char* tags[] = {"cmap", "loca", "head", "glyf", "hhea", "hmtx", "kern", "maxp"};
        for (size_t i = 0; i < std::size(tags); ++i) {
            *tables[i] = Table(tags[i]);
            if (!*tables[i]) return false;
            // Kerning is optional; without it kern_ stays 0 to 0 and the kern checks further down
            // are skipped.
            const bool required = std::string(tags[i]) != "kern";
            if (required && (*tables[i])->begin == 0 && (*tables[i])->end == 0)
                return Fail(std::string("it has no '") + tags[i] + "' table" +
                            (tags[i] == std::string("glyf") ? " (the game reads TrueType outlines)" : ""));
        }
        const auto units = U16(head_->begin + 18, *head_, "head table");
        const auto locFormat = U16(head_->begin + 50, *head_, "head table");
        if (!units || !locFormat) return false;
        unitsPerEm_ = *units;
        indexToLocFormat_ = *locFormat;
        if (unitsPerEm_ < kMinUnitsPerEm)
            return Fail("its head table gives " + std::to_string(unitsPerEm_) + " units an em");
        // GlyphRange treats 0 as two-byte entries and everything else as four-byte ones, so other
        // values have to be stopped here.
        if (indexToLocFormat_ >= 2) return Fail("its head table gives an unknown glyph location format");
        const auto glyphs = U16(maxp_->begin + 4, *maxp_, "maxp table");
        if (!glyphs) return false;
        numGlyphs_ = *glyphs;
        if (numGlyphs_ == 0) return Fail("it has no glyphs");
        // Reading offset 34 here is what lets Metrics dereference the same field without a test.
        for (uint64_t at : {4, 6, 8, 34})
            if (!U16(hhea_->begin + at, *hhea_, "hhea table")) return false;
        if (kern_->end > kern_->begin) {
            // The first subtable, horizontal and of format 0, is searched by halves over its pairs.
            const auto tables = U16(kern_->begin + 2, *kern_, "kern table");
            const auto coverage = U16(kern_->begin + 8, *kern_, "kern table");
            const auto pairs = U16(kern_->begin + 10, *kern_, "kern table");
            if (!tables || !coverage || !pairs) return false;
            // The pairs start at byte 18 and take 6 bytes each, so 10 pairs need a table of at
            // least 18 + 60 = 78 bytes. A first subtable with another coverage value is not
            // searched, so its pair count does not matter.
            if (*tables >= 1 && *coverage == 1 && !Inside(kern_->begin + 18, 6ull * *pairs, *kern_))
                return Fail("its kerning pairs reach past the kern table");
        }
        return true;
    }

    bool CharacterMap() {
        const auto count = U16(cmap_->begin + 2, *cmap_, "cmap table");
        if (!count) return false;
        // The last record of a Unicode encoding wins, as in stb_truetype.
        for (uint32_t i = 0; i < *count; ++i) {
            // Records of 8 bytes follow a 4-byte header: platform, encoding, then the subtable's
            // offset from the start of cmap.
            const uint64_t record = cmap_->begin + 4 + 8ull * i;
            const auto platformId = U16(record, *cmap_, "cmap table");
            const auto encoding = U16(record + 2, *cmap_, "cmap table");
            const auto offset = U32(record + 4, *cmap_, "cmap table");
            if (!platformId || !encoding || !offset) return false;
            if ((*platformId == STBTT_PLATFORM_ID_MICROSOFT &&
                 (*encoding == STBTT_MS_EID_UNICODE_BMP || *encoding == STBTT_MS_EID_UNICODE_FULL)) ||
                *platformId == STBTT_PLATFORM_ID_UNICODE)
                indexMap_ = cmap_->begin + *offset;
        }
        if (!indexMap_) return Fail("it has no Unicode character map");
        const auto format = U16(*indexMap_, *cmap_, "character map");
        if (!format) return false;
        format_ = *format;
        // The subtable's own length bounds every read of the search.
        std::optional<uint64_t> length;
        // Format 4 keeps a 16-bit length at byte 2, format 12 a 32-bit length at byte 4.
        if (format_ == 4) {
            if (const auto l = U16(*indexMap_ + 2, *cmap_, "character map")) length = *l;
        } else if (format_ == 12) {
            if (const auto l = U32(*indexMap_ + 4, *cmap_, "character map")) length = *l;
        } else {
            return Fail("its character map has format " + std::to_string(format_) +
                        "; the game reads formats 4 and 12");
        }
        if (!length) return false;
        if (!Inside(*indexMap_, *length, *cmap_)) return Fail("its character map reaches past the cmap table");
        // From here on the search is held to the subtable and not to the whole of cmap, so a
        // length given too short makes the search fail.
        map_ = Range{*indexMap_, *indexMap_ + *length};
        return true;
    }

    // stb_truetype's stbtt_FindGlyphIndex for formats 4 and 12.
    std::optional<uint32_t> FindGlyphIndex(int cp) {
        // The result 0 means the character has no glyph, which is acceptable; nullopt means a read
        // left the map, which fails the font.
        const uint64_t im = map_.begin;
        const char* what = "character map";
        if (format_ == 4) {
            const auto segX2 = U16(im + 6, map_, what), range = U16(im + 8, map_, what),
                       selector = U16(im + 10, map_, what), shift = U16(im + 12, map_, what);
            if (!segX2 || !range || !selector || !shift) return std::nullopt;
            // The header counts in bytes of two-byte entries; halving gives entries.
            const uint16_t segcount = static_cast<uint16_t>(*segX2 >> 1);
            uint16_t searchRange = static_cast<uint16_t>(*range >> 1);
            uint16_t entrySelector = *selector;
            const uint16_t rangeShift = static_cast<uint16_t>(*shift >> 1);
            const uint32_t endCount = static_cast<uint32_t>(im) + 14;
            uint32_t search = endCount;
            if (cp > 0xffff) return 0u;
            // The search over the segments' end codes handles a count that is not a power of two
            // by first choosing between the front of the list and its last searchRange entries.
            const auto atShift = U16(search + rangeShift * 2u, map_, what);
            if (!atShift) return std::nullopt;
            if (cp >= *atShift) search += rangeShift * 2u;
            search -= 2;
            // Take three segments ending at 90, 200 and 65535, with a range of 2, a selector of 1
            // and a shift of 1. For character 100, the entry at the shift is 200, so the search
            // stays at the front. One turn compares with 90 and moves one entry on; the final step
            // of 2 bytes gives item 1, the segment ending at 200. The selector comes from the
            // font, but it is 16 bits and counts down, so the loop ends.
            while (entrySelector) {
                searchRange >>= 1;
                const auto end = U16(static_cast<uint64_t>(search) + searchRange * 2u, map_, what);
                if (!end) return std::nullopt;
                if (cp > *end) search += searchRange * 2u;
                --entrySelector;
            }
            search += 2;
            const uint16_t item = static_cast<uint16_t>((search - endCount) >> 1);
            // Four arrays of segcount entries follow one another: end codes, start codes, deltas
            // and range offsets. The extra 2 skips a padding word after the end codes.
            const auto start = U16(im + 14 + segcount * 2u + 2 + 2u * item, map_, what);
            const auto last = U16(endCount + 2u * item, map_, what);
            if (!start || !last) return std::nullopt;
            // The search finds the first segment ending at or after the character; the character
            // may still fall in the gap before that segment's start.
            if (cp < *start || cp > *last) return 0u;
            const auto offset = U16(im + 14 + segcount * 6u + 2 + 2u * item, map_, what);
            if (!offset) return std::nullopt;
            if (*offset == 0) {
                const auto delta = S16(im + 14 + segcount * 4u + 2 + 2u * item, map_, what);
                if (!delta) return std::nullopt;
                // The sum is taken modulo 65536, so deltas may be negative: character 65 with
                // delta -36 gives glyph 29.
                return static_cast<uint16_t>(cp + *delta);
            }
            // The range offset counts from its own position in the file, which is why the address
            // of that entry is added to it.
            const auto glyph = U16(
                *offset + static_cast<uint64_t>(cp - *start) * 2 + im + 14 + segcount * 6u + 2 + 2u * item, map_, what);
            if (!glyph) return std::nullopt;
            return *glyph;
        }
        const auto groups = U32(im + 12, map_, what);
        if (!groups) return std::nullopt;
        // Proves the whole group list at once, so the reads inside the loop can be dereferenced.
        if (!Inside(im + 16, 12ull * *groups, map_)) return Outside(what);
        int32_t low = 0, high = static_cast<int32_t>(*groups);
        if (high < 0) return Outside(what);  // stb_truetype's count is signed
        // Groups of 12 bytes hold first character, last character and first glyph. With a group of
        // 65 to 90 starting at glyph 36, character 67 gives 36 + 67 - 65 = 38.
        while (low < high) {
            const int32_t mid = low + ((high - low) >> 1);
            const uint32_t startChar = *U32(im + 16 + mid * 12ull, map_, what);
            const uint32_t endChar = *U32(im + 16 + mid * 12ull + 4, map_, what);
            if (static_cast<uint32_t>(cp) < startChar)
                high = mid;
            else if (static_cast<uint32_t>(cp) > endChar)
                low = mid + 1;
            else
                return *U32(im + 16 + mid * 12ull + 8, map_, what) + static_cast<uint32_t>(cp) - startChar;
        }
        return 0u;
    }

    bool Metrics(uint32_t g) {
        const uint16_t longMetrics = *U16(hhea_->begin + 34, *hhea_, "hhea table");
        const char* what = "horizontal metrics";
        // The first longMetrics glyphs have 4 bytes each, an advance and a side bearing. Later
        // ones share the last advance and store just a 2-byte bearing: with 3 long entries, glyph
        // 5 reads its advance at 8 and its bearing at 12 + 2 * 2 = 16.
        if (g < longMetrics)
            return U16(hmtx_->begin + 4ull * g, *hmtx_, what) && U16(hmtx_->begin + 4ull * g + 2, *hmtx_, what);
        // With a count of 0 there is no last advance to share, and longMetrics - 1 below would
        // point outside the table.
        if (longMetrics == 0) return Fail("its hhea table gives no horizontal metrics");
        return U16(hmtx_->begin + 4ull * (longMetrics - 1), *hmtx_, what) &&
               U16(hmtx_->begin + 4ull * longMetrics + 2ull * (g - longMetrics), *hmtx_, what);
    }

    // The glyph's bytes in glyf, from its two loca entries; an empty range for an empty glyph.
    std::optional<Range> GlyphRange(uint32_t g) {
        const char* what = "glyph locations";
        uint64_t g1 = 0, g2 = 0;
        if (indexToLocFormat_ == 0) {
            const auto a = U16(loca_->begin + g * 2ull, *loca_, what),
                       b = U16(loca_->begin + g * 2ull + 2, *loca_, what);
            if (!a || !b) return std::nullopt;
            // The short format stores half the offset, so an entry of 50 means byte 100 of glyf. A
            // glyph ends where the next one begins, hence the second entry read.
            g1 = glyf_->begin + *a * 2ull, g2 = glyf_->begin + *b * 2ull;
        } else {
            const auto a = U32(loca_->begin + g * 4ull, *loca_, what),
                       b = U32(loca_->begin + g * 4ull + 4, *loca_, what);
            if (!a || !b) return std::nullopt;
            g1 = glyf_->begin + *a, g2 = glyf_->begin + *b;
        }
        if (g1 == g2) return Range{};
        // stb_truetype keeps these offsets in an int.
        if (g1 > g2 || g2 > glyf_->end || g2 > static_cast<uint64_t>(INT32_MAX)) {
            why_ = "glyph " + std::to_string(g) + " lies outside its glyf table";
            return std::nullopt;
        }
        return Range{g1, g2};
    }

    bool Box(uint32_t g) {
        const auto r = GlyphRange(g);
        if (!r) return false;
        // An empty glyph, such as a space usually is, has no header to read a box from.
        if (r->begin == r->end) return true;
        const char* what = "glyph";
        const auto x0 = S16(r->begin + 2, *r, what), y0 = S16(r->begin + 4, *r, what), x1 = S16(r->begin + 6, *r, what),
                   y1 = S16(r->begin + 8, *r, what);
        if (!x0 || !y0 || !x1 || !y1) return false;
        // At 1000 units an em, a box may be up to 4000 units wide and 4000 high.
        const int most = kMaxGlyphEms * static_cast<int>(unitsPerEm_);
        if (*x1 < *x0 || *y1 < *y0 || *x1 - *x0 > most || *y1 - *y0 > most)
            return Fail("glyph " + std::to_string(g) + " has a box of " + std::to_string(*x1 - *x0) + " by " +
                        std::to_string(*y1 - *y0) + " units, more than " + std::to_string(kMaxGlyphEms) + " ems");
        return true;
    }

    // The vertices stb_truetype makes of glyph g (its stbtt__GetGlyphShapeTT), or -1 when its reads would leave
    // the glyph, a component names a missing glyph or one it is part of, or the count passes the limit.
    int Vertices(uint32_t g, std::vector<uint32_t>& chain) {
        // Run has already refused such numbers for characters, so just a component's number can
        // get here; it adds no vertices and does not fail the font.
        if (g >= numGlyphs_) return 0;  // stb_truetype draws nothing for it
        // Looks at the open composites alone, so a glyph may use the same component twice side by
        // side, but not inside itself.
        if (std::find(chain.begin(), chain.end(), g) != chain.end()) {
            Fail("composite glyph " + std::to_string(g) + " contains itself");
            return -1;
        }
        // The chain holds the composites above this glyph. Eight are allowed, so a glyph under
        // nine of them is refused, whether it is simple or composite.
        if (chain.size() > static_cast<size_t>(kMaxComponentDepth)) {
            Fail("composite glyphs nest more than " + std::to_string(kMaxComponentDepth) + " deep");
            return -1;
        }
        const auto r = GlyphRange(g);
        if (!r) return -1;
        if (r->begin == r->end) return 0;
        const char* what = "glyph";
        const auto contours = S16(r->begin, *r, what);
        if (!contours) return -1;
        int vertices = 0;
        if (*contours > 0) {
            const int16_t nc = *contours;
            // The 10 bytes before this are the contour count and the four box values.
            const uint64_t endPts = r->begin + 10;
            const auto ins = U16(endPts + nc * 2ull, *r, what);
            const auto lastEnd = U16(endPts + nc * 2ull - 2, *r, what);
            if (!ins || !lastEnd) return -1;
            // The last contour's end is the index of the last point, so the point count is one
            // more: at most 65536.
            const int n = 1 + *lastEnd;
            // Contours end in order, so each one starts exactly once; one that starts on its last point off the
            // curve would have stb_truetype look one point past the glyph.
            std::vector<uint8_t> flags(static_cast<size_t>(n));
            // Skips the end points, the instruction length and the instructions. With 2 contours,
            // 7 bytes of instructions and end points at 110, the flags start at 110 + 4 + 2 + 7 =
            // 123.
            uint64_t p = endPts + nc * 2ull + 2 + *ins;
            uint8_t flag = 0, repeat = 0;
            for (int i = 0; i < n; ++i) {
                if (repeat == 0) {
                    const auto f = U8(p++, *r, what);
                    if (!f) return -1;
                    flag = *f;
                    // Bit 8 says that the next byte counts further points with the same flag: a
                    // count of 3 covers four points in all.
                    if (flag & 8) {
                        const auto c = U8(p++, *r, what);
                        if (!c) return -1;
                        repeat = *c;
                    }
                } else {
                    --repeat;
                }
                flags[static_cast<size_t>(i)] = flag;
            }
            uint64_t coordinates = 0;
            // A coordinate takes one byte if its short bit is set, none if it repeats the previous
            // value, otherwise two. Flag 18 (2 and 16) means one byte of x and two of y. The x
            // values all come before the y values, so only the total matters here.
            for (const uint8_t f : flags) coordinates += (f & 2) ? 1 : (f & 16) ? 0 : 2;
            for (const uint8_t f : flags) coordinates += (f & 4) ? 1 : (f & 32) ? 0 : 2;
            if (!Inside(p, coordinates, *r)) {
                Outside(what);
                return -1;
            }
            int previousEnd = -1;
            for (int j = 0; j < nc; ++j) {
                const int end = *U16(endPts + 2ull * j, *r, what);
                // Ends must rise strictly, and the last is n - 1 by definition of n, so none of
                // them can point past the flags.
                if (end <= previousEnd) {
                    Fail("glyph " + std::to_string(g) + " has contours out of order");
                    return -1;
                }
                // True when the contour at hand is the final point alone. With 5 points and ends 3
                // and 4, the second contour starts at 3 + 1 = 4, which is n - 1.
                if (previousEnd + 1 == n - 1 && !(flags[static_cast<size_t>(n - 1)] & 1)) {
                    Fail("glyph " + std::to_string(g) + " ends with a contour of one point off its curve");
                    return -1;
                }
                previousEnd = end;
            }
            // An upper bound on the vertices, as stb_truetype reserves them: up to two extra per
            // contour besides its points.
            vertices = n + 2 * nc;
        } else if (*contours < 0) {
            // A negative contour count marks a composite: a list of component records in place of
            // points. A count of 0 takes neither branch and gives no vertices.
            uint64_t comp = r->begin + 10;
            bool more = true;
            chain.push_back(g);
            while (more) {
                const auto flags = U16(comp, *r, what), glyph = U16(comp + 2, *r, what);
                if (!flags || !glyph) return -1;
                comp += 4;
                if (!(*flags & 2)) {
                    Fail("glyph " + std::to_string(g) + " places a component by matching points, which is not read");
                    return -1;
                }
                // Steps over the offsets, two words or two bytes, and then over an optional scale:
                // one value, one for each axis, or a 2 by 2 matrix, at 2 bytes a value. Flags of
                // 35 (1, 2 and 32) give a record of 4 + 4 = 8 bytes with another one after it.
                comp += (*flags & 1) ? 4 : 2;
                if (*flags & (1 << 3))
                    comp += 2;
                else if (*flags & (1 << 6))
                    comp += 4;
                else if (*flags & (1 << 7))
                    comp += 8;
                if (comp > r->end) {
                    Outside(what);
                    return -1;
                }
                const int inner = Vertices(*glyph, chain);
                if (inner < 0) return -1;
                vertices += inner;
                // Leaves the loop early; the test after the branches gives the reason. As both
                // terms are within the limit before each addition, the sum cannot overflow.
                if (vertices > kMaxGlyphVertices) break;
                more = (*flags & (1 << 5)) != 0;
            }
            // Undoes the push so that a sibling may use this glyph again. The failing returns
            // above skip this, which does no harm because Run stops at the first failure.
            chain.pop_back();
        }
        if (vertices > kMaxGlyphVertices) {
            Fail("glyph " + std::to_string(g) + " has more than " + std::to_string(kMaxGlyphVertices) +
                 " points to bake");
            return -1;
        }
        return vertices;
    }

    // Not a copy: the bytes must outlive the walk.
    const std::vector<uint8_t>& data_;
    // Set on the way to each failure and copied out by Failed.
    std::string why_;
    uint32_t numTables_ = 0;
    // Empty until Tables has run; the steps after it dereference them without a test.
    std::optional<Range> cmap_, loca_, head_, glyf_, hhea_, hmtx_, kern_, maxp_;
    uint32_t unitsPerEm_ = 0, indexToLocFormat_ = 0, numGlyphs_ = 0;
    std::optional<uint64_t> indexMap_;
    uint32_t format_ = 0;
    Range map_;
};

}  // namespace

// Checks the size first, so an oversized file is refused without being walked. The error is
// written on failure only and is left as it was when the font passes.
bool CheckFont(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error) {
    if (bytes.size() > ContentLimits::kMediaFileBytes) {
        error = name + ": the file is larger than a font may be";
        return false;
    }
    std::string problem;
    if (FontWalk(bytes).Run(problem)) return true;
    error = name + ": " + problem;
    return false;
}

}  // namespace platform
