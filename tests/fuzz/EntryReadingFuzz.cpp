// Checks the answer-box reading against a deliberately plain second reading, so that
// whatever a child types or pastes gives the same value and a sound 16-bit answer.
#include "drill/Problem.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Turns 0xFF10 through 0xFF19 into '0' through '9', and 0xFF0E, 0xFF0B and 0xFF0D into point, plus
// and minus; any other unit comes back as it is and so ends the number.
char16_t plainForm(char16_t c)
{
    // For example 0xFF13 gives u'0' + 3, which is u'3'.
    if (c >= 0xFF10 && c <= 0xFF19)
        return static_cast<char16_t>(u'0' + (c - 0xFF10));
    if (c == 0xFF0E)
        return u'.';
    if (c == 0xFF0B)
        return u'+';
    if (c == 0xFF0D)
        return u'-';
    return c;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Removes space, tab and 0x3000 wherever they stand, then reads an optional leading sign, digits
// and at most one point, stopping at the first other unit; u" - 1 2.5x" becomes "-12.5x" and reads
// as -12.5.
double referenceValue(const std::u16string& text)
{
    std::u16string kept;
    for (const char16_t c : text) {
        if (c != u' ' && c != u'\t' && c != 0x3000)
            kept.push_back(plainForm(c));
    }

    std::string number;
    std::size_t i = 0;
    // A sign counts only as the first kept unit, so "1-2" stops at the minus and reads as 1.
    if (i < kept.size() && (kept[i] == u'+' || kept[i] == u'-'))
        number.push_back(static_cast<char>(kept[i++]));
    bool havePoint = false;
    bool haveDigit = false;
    for (; i < kept.size(); ++i) {
        if (isDigit(kept[i])) {
            haveDigit = true;
        } else if (kept[i] == u'.' && !havePoint) {
            havePoint = true;
        } else {
            break;
        }
        number.push_back(static_cast<char>(kept[i]));
    }
    // Text with no digit, such as "", "-" or "-.", reads as positive zero, so the sign check below
    // requires EntryValue to give +0.0 there too, while "-0" reads as -0.0.
    if (!haveDigit)
        return 0.0;
    return std::strtod(number.c_str(), nullptr);
}

int referenceAnswer(double value)
{
    // Magnitudes of a million or more, including an infinity from strtod on a very long digit
    // string, saturate at once.
    if (!(std::fabs(value) < 1e6))
        return value < 0 ? -32768 : 32767;
    // nearbyint uses the current rounding mode, by default nearest with halves to even: 2.5 gives
    // 2, 3.5 gives 4.
    const double nearest = std::nearbyint(value);
    if (nearest > 32767)
        return 32767;
    if (nearest < -32768)
        return -32768;
    return static_cast<int>(nearest);
}

// Prints every UTF-16 unit in hex so any input, printable or not, can be rebuilt, then aborts so
// the fuzzer keeps the input.
[[noreturn]] void fail(const char* what, const std::u16string& text, double value, double expected)
{
    std::fprintf(stderr, "%s: value %.17g, expected %.17g, text (UTF-16 units):", what, value, expected);
    for (const char16_t c : text)
        std::fprintf(stderr, " %04x", static_cast<unsigned>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

void check(const std::u16string& text)
{
    const QStringView view(text.data(), static_cast<qsizetype>(text.size()));
    const double value = fuwapomu::EntryValue(view);
    const double expected = referenceValue(text);
    // Positive and negative zero compare equal, so the sign bit is checked separately.
    if (value != expected || std::signbit(value) != std::signbit(expected))
        fail("EntryValue differs from the plain reading", text, value, expected);

    const int answer = fuwapomu::EntryAnswer(view);
    if (answer != referenceAnswer(expected))
        fail("EntryAnswer differs from the nearest integer", text, answer, referenceAnswer(expected));
    // floor keeps the fraction positive for negatives: -2.5 has floor -3 and fraction 0.5, so the
    // answer must be -2, even and 0.5 away.
    if (std::fabs(value) < 32767 && value - std::floor(value) == 0.5
        && (answer % 2 != 0 || std::fabs(answer - value) != 0.5))
        fail("EntryAnswer does not take a half to the even neighbour", text, answer, value);
}

// clang-format off
const char16_t alphabet[] = {
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u'0', u'5', u'9', u'.', u'.', u'+',
    u'-', u' ', u' ', u'\t', 0x3000, 0xFF10, 0xFF11, 0xFF15, 0xFF19, 0xFF0E, 0xFF0B, 0xFF0D, u'e', u'E',
    u'&', u'H', u'x', u',', u'\n', 0xFF45, 0xFFFD, 0xD800, 0xDC00, 0x00A0, 0xFF0C, 0x0660, 0x2212, 0x0000,
};
// clang-format on

} // namespace

// Each input is tried three ways: decoded as UTF-8, taken as raw UTF-16 units, and mapped byte by
// byte onto alphabet.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);

    const QString utf8 = QString::fromUtf8(bytes, static_cast<qsizetype>(size));
    check(std::u16string(reinterpret_cast<const char16_t*>(utf8.utf16()), static_cast<std::size_t>(utf8.size())));

    std::u16string utf16;
    // Bytes pair low first, so 0x31 0x00 gives u'1'; an odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        utf16.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    check(utf16);

    std::u16string mapped;
    // Each byte picks an entry by remainder, so arbitrary bytes still give number-like text;
    // entries listed twice come up twice as often.
    for (std::size_t i = 0; i < size; ++i)
        mapped.push_back(alphabet[data[i] % std::size(alphabet)]);
    check(mapped);
    return 0;
}
