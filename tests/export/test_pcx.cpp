// The PCX writer on its own: header, palette, runs, rows and the file, and
// the made-safe picture base name.
#include <gtest/gtest.h>

#include <memory>
#include <csignal>
#include <sys/resource.h>

#include "../support/ScriptRun.h"
#include "PcxDecode.h"
#include "formats/Pcx.h"
#include "kernel/ErrorHandler.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The header of the map area's picture, (0, 14)-(639, 262), written out by
// hand from the format's header and palette tables.
const Bytes expectedMapAreaHeader = [] {
    Bytes bytes = {
        0x0A, 0x05, 0x01, 0x01,  // manufacturer 10, version 5, run-length encoded, 1 bit per pixel a plane
        0x00, 0x00, 0x0E, 0x00,  // left 0, top 14
        0x7F, 0x02, 0x06, 0x01,  // right 639, bottom 262
        0x4B, 0x00, 0x4B, 0x00,  // 75 x 75 dpi
        // palette: colour 0 to 15, red, green, blue
        0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0x00, 0xAA, 0xAA,  //
        0xAA, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0xAA, 0xAA, 0x00, 0xAA, 0xAA, 0xAA,  // colour 6 is 170, 170, 0
        0x55, 0x55, 0x55, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0x55, 0xFF, 0xFF,  //
        0xFF, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0xFF, 0xFF, 0xFF,  //
        0x00, 0x04,              // reserved, 4 planes
        0x50, 0x00, 0x09, 0x00,  // 80 bytes a plane a row, palette word 9
    };
    bytes.resize(128, 0x00);  // filler
    return bytes;
}();

constexpr int mapTop = 14;
constexpr int mapBottom = 262;
constexpr int pixelBytesPerRow = 320;

// A row buffer as getImage gives it for one row of 640 pixels: width 640,
// height 1, then the 320 bytes of the four plane strips.
Bytes rowBuffer(const Bytes& pixelBytes) {
    Bytes buffer = {0x80, 0x02, 0x01, 0x00};
    buffer.insert(buffer.end(), pixelBytes.begin(), pixelBytes.end());
    return buffer;
}

Bytes encodeRow(const Bytes& pixelBytes) {
    Bytes out;
    formats::encodePcxRow(rowBuffer(pixelBytes), 162, out);
    return out;
}

Bytes repeated(const Bytes& unit, int times) {
    Bytes out;
    for (int k = 0; k < times; ++k) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Each byte of `bytes` once, as the encoder writes a byte that differs from both neighbours.
Bytes singles(const Bytes& bytes) {
    Bytes out;
    for (std::uint8_t b : bytes) {
        if ((b & 0xC0) == 0xC0) out.push_back(0xC1);
        out.push_back(b);
    }
    return out;
}

// n bytes alternating between 0x01 and 0x02, so that no two neighbours are equal.
Bytes alternating(int n) {
    Bytes out;
    for (int k = 0; k < n; ++k) out.push_back(k % 2 ? 0x02 : 0x01);
    return out;
}

}  // namespace

TEST(PcxHeader, MapAreaHeaderMatchesTheTablesByteForByte) {
    const auto header = formats::pcxHeader(0, mapTop, 639, mapBottom);
    ASSERT_EQ(expectedMapAreaHeader.size(), 128u);
    for (std::size_t k = 0; k < header.size(); ++k) {
        EXPECT_EQ(header[k], expectedMapAreaHeader[k]) << "header byte " << k;
    }
}

TEST(PcxHeader, BytesPerPlaneFollowTheWidth) {
    struct Case {
        int x1, x2;
        int bytesPerPlane, rowWords;
    };
    // ((x2 - x1 + 1) + 7) / 8 rounded down; the row buffer adds its 4-byte header.
    const Case cases[] = {{0, 639, 80, 162}, {0, 599, 75, 152}, {0, 7, 1, 4}, {0, 8, 2, 6}, {20, 619, 75, 152}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + ".." + std::to_string(c.x2));
        const auto header = formats::pcxHeader(c.x1, 0, c.x2, 0);
        EXPECT_EQ(header[66] | (header[67] << 8), c.bytesPerPlane);
        EXPECT_EQ(header[4] | (header[5] << 8), c.x1);
        EXPECT_EQ(header[8] | (header[9] << 8), c.x2);
        EXPECT_EQ(formats::rowBufferWords(c.x1, c.x2), c.rowWords);
    }
}

TEST(PcxRuns, EmitRunWritesEachKindOfRun) {
    struct Case {
        std::uint8_t byte;
        int count;
        Bytes expected;
    };
    const Case cases[] = {
        {0x00, 0, {}},                 // nothing
        {0x41, 0, {}},
        {0x00, 1, {0x00}},             // a single byte below 0xC0 stands alone
        {0xBF, 1, {0xBF}},             // the largest that can
        {0x3F, 1, {0x3F}},
        {0x80, 1, {0x80}},             // one top bit set is not a count
        {0xC0, 1, {0xC1, 0xC0}},       // both top bits: a run of one
        {0xFF, 1, {0xC1, 0xFF}},
        {0x00, 2, {0xC2, 0x00}},
        {0xC5, 5, {0xC5, 0xC5}},
        {0x12, 63, {0xFF, 0x12}},      // the longest run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.byte) + " x " + std::to_string(c.count));
        Bytes out = {0x99};  // runs are appended
        formats::emitRun(c.byte, c.count, out);
        EXPECT_EQ(out, concat({{0x99}, c.expected}));
    }
}

TEST(PcxRuns, RowsEncodeAsTheRunRulesSay) {
    struct Case {
        const char* name;
        Bytes pixels;  // the 320 bytes after the row buffer's header
        Bytes expected;
    };
    const Bytes black(pixelBytesPerRow, 0x00);
    const Bytes fullRun = {0xFF, 0x00};
    const Case cases[] = {
        {"black row: five runs of 63 and one of 5", black,
         concat({repeated(fullRun, 5), {0xC5, 0x00}})},
        {"white row: the same with 0xFF", Bytes(pixelBytesPerRow, 0xFF),
         concat({repeated({0xFF, 0xFF}, 5), {0xC5, 0xFF}})},
        {"exactly 63 equal bytes, then a different one",
         concat({Bytes(63, 0x11), {0x22}, Bytes(256, 0x00)}),
         concat({{0xFF, 0x11}, {0x22}, repeated(fullRun, 4), {0xC4, 0x00}})},
        {"64 equal bytes: a full run and a single",
         concat({Bytes(64, 0x11), {0x22}, Bytes(255, 0x00)}),
         concat({{0xFF, 0x11}, {0x11}, {0x22}, repeated(fullRun, 4), {0xC3, 0x00}})},
        {"126 equal bytes end the row: two full runs and nothing after",
         concat({alternating(194), Bytes(126, 0x07)}),
         concat({singles(alternating(194)), {0xFF, 0x07, 0xFF, 0x07}})},
        {"a single byte of 0xC0 or more inside the row",
         concat({Bytes(100, 0x00), {0xC0}, {0x00}, {0xE7}, Bytes(217, 0x00)}),
         concat({{0xFF, 0x00, 0xE5, 0x00}, {0xC1, 0xC0}, {0x00}, {0xC1, 0xE7}, repeated(fullRun, 3), {0xDC, 0x00}})},
        {"the last byte alone, 0xC0 or more", concat({alternating(319), {0xF0}}),
         concat({singles(alternating(319)), {0xC1, 0xF0}})},
        {"the last byte alone, below 0xC0", concat({alternating(319), {0x7E}}),
         concat({singles(alternating(319)), {0x7E}})},
        // Bytes 70..89: the last 10 of plane strip 0 and the first 10 of strip 1.
        {"a run crosses from one plane strip into the next",
         concat({alternating(70), Bytes(20, 0xAA), alternating(230)}),
         concat({singles(alternating(70)), {0xD4, 0xAA}, singles(alternating(230))})},
        {"a run crosses all strip boundaries",
         concat({{0x05}, Bytes(318, 0x3C), {0x06}}),
         concat({{0x05}, repeated({0xFF, 0x3C}, 5), {0xC3, 0x3C}, {0x06}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.pixels.size(), static_cast<std::size_t>(pixelBytesPerRow));
        EXPECT_EQ(encodeRow(c.pixels), c.expected);
    }
}

TEST(PcxRuns, OnlyTheBytesTheWordCountNamesAreEncoded) {
    const Bytes buffer = rowBuffer(concat({Bytes(16, 0x00), Bytes(304, 0x55)}));
    Bytes out;
    formats::encodePcxRow(buffer, 10, out);  // 20 bytes: the header and 16 pixel bytes
    EXPECT_EQ(out, (Bytes{0xD0, 0x00}));
    out.clear();
    formats::encodePcxRow(Bytes{0x08, 0x00, 0x01, 0x00, 0xC7}, 162, out);  // a buffer shorter than said
    EXPECT_EQ(out, (Bytes{0xC1, 0xC7}));
    out.clear();
    formats::encodePcxRow(Bytes{0x08, 0x00, 0x01, 0x00}, 162, out);  // no pixel bytes at all
    EXPECT_TRUE(out.empty());
}

// --- The file ---------------------------------------------------------------

class PcxFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::makeTempDir("pcxfile");
        screen = std::make_unique<display::Screen>();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::unique_ptr<display::Screen> screen;
};

TEST_F(PcxFile, BlackMapAreaIsTheHeaderAnd249BlackRows) {
    const std::string base = (dir / "F-A").string();
    ASSERT_EQ(formats::writePcx(*screen, base, 0, mapTop, 639, mapBottom), 0);
    const Bytes file = pcxtest::readBytes(dir / "F-A.PCX");
    const Bytes blackRow = concat({repeated({0xFF, 0x00}, 5), {0xC5, 0x00}});
    // Every row is encoded on its own: no run reaches from one row into the next.
    EXPECT_EQ(file, concat({expectedMapAreaHeader, repeated(blackRow, 249)}));
}

TEST_F(PcxFile, EveryPixelReadsBackInItsColour) {
    // All 16 colours, runs of every length and bytes of 0xC0 and above in all planes.
    for (int y = 0; y < display::screenHeightPx; ++y)
        for (int x = 0; x < display::screenWidthPx; ++x)
            screen->pixels[static_cast<std::size_t>(y) * display::screenWidthPx + x] =
                static_cast<std::uint8_t>(((x / (1 + y % 9)) + y / 3) % 16);
    const std::string base = (dir / "COLOURS").string();
    ASSERT_EQ(formats::writePcx(*screen, base, 0, mapTop, 639, mapBottom), 0);
    const pcxtest::DecodedPcx pcx = pcxtest::decodePcx(pcxtest::readBytes(dir / "COLOURS.PCX"));
    ASSERT_EQ(pcx.error, "");
    EXPECT_EQ(pcx.width, 640);
    EXPECT_EQ(pcx.height, 249);
    EXPECT_EQ(pcxtest::compareWithScreen(pcx, *screen, 0, mapTop), "");

    // A narrower rectangle whose width is not a multiple of 8.
    ASSERT_EQ(formats::writePcx(*screen, base, 3, 100, 100, 120), 0);
    const pcxtest::DecodedPcx part = pcxtest::decodePcx(pcxtest::readBytes(dir / "COLOURS.PCX"));
    ASSERT_EQ(part.error, "");
    EXPECT_EQ(part.width, 98);
    EXPECT_EQ(part.height, 21);
    EXPECT_EQ(pcxtest::compareWithScreen(part, *screen, 3, 100), "");
}

TEST_F(PcxFile, ReplacesALongerFileCompletely) {
    testsupport::writeFile(dir / "F-A.PCX", Bytes(100000, 0x5A));
    ASSERT_EQ(formats::writePcx(*screen, (dir / "F-A").string(), 0, mapTop, 639, mapBottom), 0);
    EXPECT_EQ(std::filesystem::file_size(dir / "F-A.PCX"), 128u + 249u * 12u);
}

TEST_F(PcxFile, FailuresGiveTheirConditionNumbers) {
    // A folder that does not exist: the drive is "not ready"; nothing is created.
    EXPECT_EQ(formats::writePcx(*screen, (dir / "missing" / "F-A").string(), 0, mapTop, 639, mapBottom),
              base::errorDiskNotReady);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    // A file whose writes find no room: the header already fails.
    if (std::filesystem::exists("/dev/full")) {
        std::filesystem::create_symlink("/dev/full", dir / "FULL.PCX");
        EXPECT_EQ(formats::writePcx(*screen, (dir / "FULL").string(), 0, mapTop, 639, mapBottom),
                  base::errorDiskFull);
    } else {
        ADD_FAILURE() << "/dev/full is missing: the disk-full case was not run";
    }

    // A folder in the way of the file: neither of the three named conditions.
    std::filesystem::create_directory(dir / "DIR.PCX");
    const int number = formats::writePcx(*screen, (dir / "DIR").string(), 0, mapTop, 639, mapBottom);
    EXPECT_NE(number, 0);
    EXPECT_EQ(number, base::errorNumberFromErrno(EISDIR));
}

namespace {

// Lets the files of this process grow to `bytes` at most (writes beyond fail
// with EFBIG instead of a signal) for as long as the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int) = SIG_DFL;
};

}  // namespace

TEST_F(PcxFile, AWriteThatRunsOutOfRoomLeavesWhatWasWritten) {
    // Room for the header, ten black rows and half of the eleventh.
    const std::size_t room = 128 + 10 * 12 + 6;
    int number = 0;
    {
        FileSizeLimit limit(room);
        number = formats::writePcx(*screen, (dir / "F-A").string(), 0, mapTop, 639, mapBottom);
    }
    EXPECT_EQ(number, base::errorDiskFull);
    const Bytes blackRow = concat({repeated({0xFF, 0x00}, 5), {0xC5, 0x00}});
    const Bytes whole = concat({expectedMapAreaHeader, repeated(blackRow, 249)});
    EXPECT_EQ(pcxtest::readBytes(dir / "F-A.PCX"), Bytes(whole.begin(), whole.begin() + room));
}

// --- The made-safe base name -----------------------------------------------------

TEST(SafePictureBaseName, KeepsLettersDigitsAndDashOnly) {
    struct Case {
        std::string name;
        std::string safe;
    };
    const Case cases[] = {
        {"F-A", "F-A"},                // the default
        {"FN31EM79", "FN31EM79"},      // F2's two stations
        {"FN31PRau", "FN31PRau"},      // F3 and F4
        {"tulven", "tulven"},
        {"fn31pr  au", "fn31pr__au"},  // a short typed square padded with blanks
        {"../etc/x", "___etc_x"},
        {"/tmp/evil", "_tmp_evil"},
        {"a b.c", "a_b_c"},
        {"..\\..\\x", "______x"},
        {"C:NAME", "C_NAME"},
        {"tab\there", "tab_here"},
        {std::string("nul\0x", 5), "nul_x"},
        {"\xC3\xA9t\xC3\xA9", "__t__"},  // each byte of a UTF-8 letter
        {"under_score", "under_score"},
        {"~*?$'\"|<>", "_________"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formats::safePictureBaseName(c.name), c.safe);
    }
}
