/*
 * Shifts two contiguous ranges of code points onto Unicode kana by fixed offsets, one character at
 * a time, and leaves other characters as they are.
 */
#include "texto/kana.h"

namespace kana {
namespace {

constexpr char16_t kPrimeiraHiragana = 0x0104, kUltimaHiragana = 0x0155;
constexpr char16_t kPrimeiraKatakana = 0x0156, kUltimaKatakana = 0x01AC;
constexpr char16_t kSemKana = 0x0156 + (0x837F - 0x8340);

char16_t real(char16_t c) {
    if (c >= kPrimeiraHiragana && c <= kUltimaHiragana)
        return static_cast<char16_t>(u'\u3042' + (c - kPrimeiraHiragana));
    if (c == kSemKana) return u'?';
    // Past the gap the index drops by one: 0x0194 gives U+30DF and 0x0196 gives U+30E0.
    if (c >= kPrimeiraKatakana && c <= kUltimaKatakana)
        return static_cast<char16_t>(u'\u30A1' + (c - kPrimeiraKatakana) - (c > kSemKana ? 1 : 0));
    return c;
}

}  // namespace

std::u16string comKanaReal(std::u16string texto) {
    for (char16_t& c : texto)
        c = real(c);
    return texto;
}

}  // namespace kana
