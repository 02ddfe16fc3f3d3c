/*
 * Checks conversions between CP1252 bytes and UTF-8 or UTF-16: each byte value must come back
 * unchanged, and characters the code page lacks must become question marks.
 */
#include <gtest/gtest.h>

#include "base/cp1252.h"

namespace {

TEST(Cp1252, EveryByteSurvivesBothBoundaries) {
    std::string todos;
    for (int b = 0; b < 256; ++b)
        todos += static_cast<char>(b);
    EXPECT_EQ(cp1252::deUtf8(cp1252::paraUtf8(todos)), todos);
    EXPECT_EQ(cp1252::deUtf16(cp1252::paraUtf16(todos)), todos);
}

TEST(Cp1252, ConvertsAsWindowsDoes) {
    // The third case holds the five bytes CP1252 leaves unassigned: each maps to the control
    // character of the same number.
    const std::pair<std::string, std::string> casos[] = {
        {"a\xE7\xE3o", "ação"},
        {"\x80\x8A\x9F", "€ŠŸ"},
        {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
        {"Ol\xE1#@*\xC7\xC1\xD3\xC9", "Olá#@*ÇÁÓÉ"},
    };
    for (const auto& [windows, utf8] : casos) {
        EXPECT_EQ(cp1252::paraUtf8(windows), utf8);
        EXPECT_EQ(cp1252::deUtf8(utf8), windows);
    }
}

TEST(Cp1252, WhatTheCodePageLacksBecomesAQuestionMark) {
    // Malformed UTF-8 costs one mark per byte, so \xED\xA0\x80 gives three, but the well-formed
    // four-byte \xF0\x9F\x98\x80 gives one.
    const std::pair<std::string, std::string> casos[] = {
        {"日本", "??"},
        {"a\xFFz", "a?z"},
        {"\xC3", "?"},
        {"\xE2\x82", "??"},
        {"\xC0\xAF", "??"},
        {"\xED\xA0\x80", "???"},
        {"\xF0\x9F\x98\x80!", "?!"},
    };
    for (const auto& [utf8, windows] : casos)
        EXPECT_EQ(cp1252::deUtf8(utf8), windows) << utf8;
    EXPECT_EQ(cp1252::deUtf16(u"\U0001F600\u3042\xE9"), "??\xE9");
}

}  // namespace
