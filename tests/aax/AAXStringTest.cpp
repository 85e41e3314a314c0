/*
 * Exercises the string class passed across the host interface: its length and text, assignment
 * from another implementation of the interface, range removal, fixed-point appending and number
 * parsing. The last test checks the table positions of the interface's operations, using
 * vtableSlot from the shared support header. Each test builds its strings directly and compares
 * the results.
 */
#include "AAXTestSupport.h"

#include "aax/common/AAX_CString.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
// Another implementation of the interface, as a host would hand one over.
class ForeignString final : public AAX_IString
{
public:
    explicit ForeignString(std::string bytes)
        : mBytes(std::move(bytes))
    {
    }
    // Counts every stored byte, embedded zeros included. The five-byte string used below therefore
    // reports 5, while its Text() stops at the zero after "ab".
    uint32_t TextLength() const override { return static_cast<uint32_t>(mBytes.size()); }
    // Always reports 0; none of the tests reads this limit.
    uint32_t TextLengthLimit() const override { return 0; }
    const char* Text() const override { return mBytes.c_str(); }
    void SetText(const char* text) override { mBytes = text; }
    ForeignString& operator=(const char* text) override
    {
        SetText(text);
        return *this;
    }
    // Goes through other.Text(), so for a source that holds a zero byte only the bytes before it
    // are copied.
    ForeignString& operator=(const AAX_IString& other) override { return *this = other.Text(); }

private:
    std::string mBytes;
};
} // namespace

TEST(AAXString, TextAndLength)
{
    AAX_CString empty;
    EXPECT_EQ(empty.TextLength(), 0u);
    EXPECT_STREQ(empty.Text(), "");
    EXPECT_EQ(empty.TextLengthLimit(), 4294967294u);
    // A null pointer gives an empty text of length 0.
    EXPECT_STREQ(AAX_CString(nullptr).Text(), "");

    AAX_CString text;
    text.SetText("abc");
    EXPECT_EQ(text.TextLength(), 3u);
    EXPECT_STREQ(text.Text(), "abc");
    text = "\xC3\xA9t\xC3\xA9";
    // TextLength counts bytes, not characters: the literal is five bytes long and all five are
    // kept.
    EXPECT_EQ(text.TextLength(), 5u) << "bytes are stored as given";
    text.MakeEmpty();
    EXPECT_EQ(text.TextLength(), 0u);
}

TEST(AAXString, AssignmentCopiesUpToTheFirstZeroByte)
{
    AAX_CString text("old");
    const ForeignString foreign(std::string("ab\0cd", 5));
    // The cast selects the virtual operator= that takes an AAX_IString, the path a host's object
    // takes, instead of AAX_CString's own copy assignment.
    static_cast<AAX_IString&>(text) = foreign;
    // The foreign string holds 'a', 'b', zero, 'c', 'd'. Assignment reads its Text(), so only "ab"
    // arrives and the length becomes 2, not the foreign TextLength of 5.
    EXPECT_STREQ(text.Text(), "ab");
    EXPECT_EQ(text.TextLength(), 2u);

    const AAX_CString other("other");
    static_cast<AAX_IString&>(text) = other;
    EXPECT_STREQ(text.Text(), "other");

    AAX_IString& self = text;
    // Self-assignment through the interface reference must keep the text.
    text = self;
    EXPECT_STREQ(text.Text(), "other");

    AAX_CString copy(text);
    EXPECT_STREQ(copy.Text(), "other");
}

TEST(AAXString, RemoveRange)
{
    struct Case
    {
        uint32_t position, count;
        const char* expected;
    };
    // Traces on "abcdef": (2, 100) clamps the count and leaves "ab"; (2, 3) removes "cde", leaving
    // "abf"; (6, 1) starts at the length and removes nothing; (0, 0) removes nothing; (0, 6)
    // empties the string.
    const Case cases[] = {{2, 100, "ab"}, {2, 3, "abf"}, {6, 1, "abcdef"}, {0, 0, "abcdef"}, {0, 6, ""}};
    for (const Case& c : cases)
    {
        AAX_CString text("abcdef");
        text.RemoveRange(c.position, c.count);
        EXPECT_STREQ(text.Text(), c.expected) << c.position << ", " << c.count;
    }
    AAX_CString text("abcdef");
    // A position beyond the length (7 for six bytes) throws std::out_of_range, and the check after
    // it shows the text is left unchanged.
    EXPECT_THROW(text.RemoveRange(7, 1), std::out_of_range);
    EXPECT_STREQ(text.Text(), "abcdef");
}

TEST(AAXString, AppendFixed)
{
    struct Case
    {
        double value;
        int32_t decimals;
        const char* expected;
    };
    // Rounds to the given number of decimals: -12.3456 to 3 gives "-12.346" and -0.0004 keeps its
    // sign as "-0.000". Exact halves here go to the even digit: 2.5 with 0 decimals gives "2", and
    // 0.125 with 1 gives "0.1".
    const Case cases[] = {
        {0.5, 3, "0.500"},      {-12.3456, 3, "-12.346"},      {1000.0, 3, "1000.000"},
        {-0.0004, 3, "-0.000"}, {1234567.0, 3, "1234567.000"}, {2.5, 0, "2"},
        {0.125, 1, "0.1"},
    };
    for (const Case& c : cases)
    {
        AAX_CString text("v=");
        text.AppendFixed(c.value, c.decimals);
        EXPECT_EQ(std::string(text.Text()), std::string("v=") + c.expected) << c.value;
    }
}

TEST(AAXString, ParseDouble)
{
    struct Case
    {
        const char* text;
        bool parsed;
        double value;
    };
    // Leading whitespace and a sign are accepted, and reading stops at the first character that
    // cannot continue the number. So " 2.5dB" gives 2.5 and "3,5" gives 3. Text with no digits
    // ("dB", "", ".") fails.
    const Case cases[] = {
        {" 2.5dB", true, 2.5},  {"dB", false, 0.0},     {"", false, 0.0},   {"1e3", true, 1000.0},
        {"-0.25", true, -0.25}, {"\t+7 Hz", true, 7.0}, {"3,5", true, 3.0}, {".", false, 0.0},
    };
    for (const Case& c : cases)
    {
        // Seeded with 99 so that a failed parse is seen to write 0.0 instead of leaving the output
        // untouched.
        double value = 99.0;
        EXPECT_EQ(AAX_CString(c.text).ParseDouble(&value), c.parsed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(AAXString, InterfaceOperationsKeepTheirPositions)
{
    // The host calls a string's operations by position. The virtual destructor
    // comes first and takes two entries here (complete and deleting).
    using I = AAX_IString;
    EXPECT_EQ(vtableSlot(&I::TextLength), 2u);
    EXPECT_EQ(vtableSlot(&I::TextLengthLimit), 3u);
    EXPECT_EQ(vtableSlot(&I::Text), 4u);
    EXPECT_EQ(vtableSlot(&I::SetText), 5u);
    // The two operator= overloads share a name, so taking the address of one needs the cast to its
    // exact member type.
    EXPECT_EQ(vtableSlot(static_cast<I& (I::*)(const char*)>(&I::operator=)), 6u);
    EXPECT_EQ(vtableSlot(static_cast<I& (I::*)(const I&)>(&I::operator=)), 7u);
}
