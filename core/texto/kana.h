// Display text with real kana: the display font's code points moved back to Unicode's
// hiragana (U+3042..) and katakana (U+30A1..), for output outside the program's own list.
#pragma once

#include <string>

namespace kana {

// U+0104..U+0155 become the hiragana of Shift-JIS 0x82A0..0x82F1, U+0156..U+01AC the
// katakana of 0x8340..0x8396; the code of 0x837F, which holds no kana, becomes '?'.
std::u16string comKanaReal(std::u16string texto);

}  // namespace kana
