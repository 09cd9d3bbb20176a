/*
 * Checks the JSON tree: parsing text into nested items, reading values by key with a default, and
 * finding many keys in one pass. The single lookup, find, serves as the reference, and batch
 * lookups with plain or prepared keys must return the same item pointers. In the same way, parsing
 * a byte vector that is handed over must match parsing a copy of it. The root is held in a
 * unique_ptr, and item pointers taken from it are used only while it lives.
 */
#include "platform/json/JsonItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using engine::JsonItem;
using engine::JsonKind;

namespace
{

// Callers pass temporary strings that are gone once this returns, so the tree must not point into
// the text it was parsed from. Leave error null when the reason for a failure does not matter.
std::unique_ptr<JsonItem> parseText(const std::string& text, std::string* error = nullptr)
{
    return JsonItem::parse(text.data(), text.size(), error);
}

} // namespace

TEST(JsonItem, KeyedReadsFollowLookupRules)
{
    auto root = parseText(R"({"Name": "first", "name": "second", "count": 7.9, "neg": -2.5, "flag": true,
                              "off": false, "text": "12", "nothing": null, "list": [1], "obj": {}})");
    ASSERT_TRUE(root);
    // Each row holds what all three getters answer for one key. The defaults passed are "dflt", -1
    // and -1.0f, so seeing one of them means the key was absent or its value had the wrong kind
    // for that getter.
    struct Case
    {
        const char* label;
        const char* key;
        std::string text;
        int integer;
        float number;
    };
    const Case cases[] = {
        {"case ignored, first match wins", "NAME", "first", -1, -1.0f},
        {"float truncates toward zero", "count", "dflt", 7, 7.9f},
        {"negative float truncates toward zero", "neg", "dflt", -2, -2.5f},
        {"true reads as one", "flag", "dflt", 1, 1.0f},
        {"false reads as zero", "off", "dflt", 0, 0.0f},
        {"string is not a number", "text", "12", -1, -1.0f},
        {"null reads as defaults", "nothing", "dflt", -1, -1.0f},
        {"array reads as defaults", "list", "dflt", -1, -1.0f},
        {"object reads as defaults", "obj", "dflt", -1, -1.0f},
        {"absent key reads as defaults", "missing", "dflt", -1, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const char* text = root->getString(c.key, "dflt");
        // Comparing a std::string with a null pointer is undefined, so a null answer has to stop
        // the test here.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(c.text, text);
        EXPECT_EQ(c.integer, root->getInt(c.key, -1));
        EXPECT_FLOAT_EQ(c.number, root->getFloat(c.key, -1.0f));
    }
    // A null default comes back unchanged, which lets a caller tell "no string" from an empty one.
    EXPECT_EQ(root->getString("nothing", nullptr), nullptr);
}

// One pass for many keys answers exactly what a lookup per key answers: case ignored, first match, an empty
// key, the same key asked twice, absent keys and keys past the limit.
TEST(JsonItem, FindEachAnswersWhatFindAnswers)
{
    // The characters @ (0x40) and ` (0x60) differ only in the bit that separates upper from lower
    // case letters. A comparison that masks that bit on every character would take "X@" and "x`"
    // for the same key; only letters may be folded.
    auto root = parseText(R"({"Name": 1, "name": 2, "": 3, "X@": 4, "x`": 5, "Children": [], "Position": {},
                              "Rotation": 0, "RotationSkewX": 1, "RotationSkewY": 2})");
    ASSERT_TRUE(root);
    // "Positio" and "PositionX" are one character shorter and longer than a real key, so a match
    // on a prefix alone would show up.
    const std::string_view keys[] = {"NAME", "name", "", "x`", "X@", "children", "Missing", "Position", "Rotation",
        "ROTATIONSKEWY", "rotationskewx", "Positio", "PositionX", "Name"};
    constexpr size_t kCount = sizeof(keys) / sizeof(keys[0]);
    // Left uninitialised on purpose of the check: findEach has to write every slot, with null for
    // an absent key such as "Missing".
    const JsonItem* found[kCount];
    root->findEach(keys, kCount, found);
    for (size_t i = 0; i < kCount; ++i)
    {
        SCOPED_TRACE(std::string(keys[i]));
        EXPECT_EQ(found[i], root->find(std::string(keys[i]).c_str()));
    }
    // Two answers are pinned by position as well, independent of find: "NAME" takes child 0 and
    // not the later "name", and "x`" takes child 4 and not "X@" at 3.
    EXPECT_EQ(found[0], root->getChild(0));
    EXPECT_EQ(found[3], root->getChild(4));

    // One key more than the limit. The last slot within it is answered, while the slot at index
    // kMaxFindEach gets null although "Rotation" exists.
    std::string_view many[JsonItem::kMaxFindEach + 1];
    for (std::string_view& key : many)
        key = "Rotation";
    const JsonItem* manyFound[JsonItem::kMaxFindEach + 1];
    root->findEach(many, JsonItem::kMaxFindEach + 1, manyFound);
    EXPECT_EQ(manyFound[JsonItem::kMaxFindEach - 1], root->find("Rotation"));
    EXPECT_EQ(manyFound[JsonItem::kMaxFindEach], nullptr);

    // Array elements have no name in the text, so an empty key is a corner case here. The test
    // fixes only that both lookups agree on it.
    auto list = parseText("[1, 2]");
    ASSERT_TRUE(list);
    const std::string_view empty[] = {""};
    const JsonItem* inList = nullptr;
    list->findEach(empty, 1, &inList);
    EXPECT_EQ(inList, list->find(""));
}

TEST(JsonItem, BoolIsTrueOnlyForLiteralTrue)
{
    auto root = parseText(R"({"yes": true, "one": 1, "text": "true", "no": false})");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->getBool("YES", false));
    // A number or string that is present answers false even when the default is true. This differs
    // from getInt, which falls back to its default for a string.
    EXPECT_FALSE(root->getBool("one", true));
    EXPECT_FALSE(root->getBool("text", true));
    EXPECT_FALSE(root->getBool("no", true));
    EXPECT_TRUE(root->getBool("absent", true));
}

TEST(JsonItem, ChildrenKeepFileOrderWithKindsAndKeys)
{
    auto root = parseText(R"({"b": 1, "a": "x", "c": [true, null, {"k": "\u00e9"}]})");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->getChildCount(), 3);
    // "b" stays ahead of "a": children are neither sorted nor grouped by key.
    EXPECT_EQ(root->getChild(0)->getKey(), "b");
    EXPECT_EQ(root->getChild(1)->getKey(), "a");
    EXPECT_EQ(root->getChild(1)->getKind(), JsonKind::String);
    const JsonItem* list = root->getChild(2);
    ASSERT_EQ(list->getChildCount(), 3);
    EXPECT_EQ(list->getChild(0)->getKind(), JsonKind::True);
    EXPECT_EQ(list->getChild(1)->getKind(), JsonKind::Null);
    EXPECT_EQ(list->getChild(2)->getString("k", ""), std::string("\xc3\xa9"));
    // Indexes outside 0..2 answer null at either end, so a caller may probe without checking the
    // count first.
    EXPECT_EQ(list->getChild(3), nullptr);
    EXPECT_EQ(list->getChild(-1), nullptr);
    EXPECT_EQ(list->getChild(0)->getText(), "");
}

TEST(JsonItem, ParsesExactlyTheGivenLengthWithoutTerminator)
{
    // There is no zero byte here, and the length 7 ends right after the brace. Reading one byte
    // further would meet an x and fail as trailing text.
    const char buffer[] = {'{', '"', 'a', '"', ':', '5', '}', 'x', 'x'};
    auto root = JsonItem::parse(buffer, 7);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getInt("a", 0), 5);
}

TEST(JsonItem, MalformedInputAnswersNullWithReason)
{
    const char* cases[] = {"", "{", "{\"a\": }", "[1, 2,]", "{} trailing"};
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        // Declared inside the loop, so a message left by an earlier text cannot satisfy the check.
        std::string error;
        EXPECT_EQ(JsonItem::parse(text, std::strlen(text), &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

TEST(JsonItem, DeepNestingIsRefusedAndAByteOrderMarkSkipped)
{
    std::string error;
    // Deep enough to overflow a worker's stack if anything recursed over it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(JsonItem::parse(deep.data(), deep.size(), &error), nullptr);
    // The brackets balance, so depth is the only ground for refusal, and the message has to say
    // so.
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    // This sets a floor and not the exact limit: 200 levels must stay readable.
    const std::string fine = std::string(200, '[') + std::string(200, ']');
    EXPECT_NE(JsonItem::parse(fine.data(), fine.size()), nullptr);

    // The brace after \xBF ends the hex escape. A digit or a letter from a to f in that place
    // would be read as part of it.
    const std::string marked = "\xEF\xBB\xBF{\"Name\": \"root\"}";
    auto root = JsonItem::parse(marked.data(), marked.size());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getString("name", ""), std::string("root"));
}

// Bytes handed over parse as a copy of them does: the same tree or the same refusal, with the mark skipped
// and no terminator needed; the root's key stays empty.
TEST(JsonItem, TakenOverBytesParseAsTheirCopy)
{
    // The texts mix trees with refusals, including a mark with nothing after it. For each one only
    // agreement between the two ways of parsing is asked, so no outcome is written down here.
    const std::string cases[] = {
        R"({"Name": "root", "list": [1, "two", {"k": 3.5}]})",
        "\xEF\xBB\xBF{\"Name\": \"marked\"}",
        "\xEF\xBB\xBF",
        "",
        "[1, 2,]",
        "\"text\"",
        std::string(300, '[') + std::string(300, ']'),
    };
    for (const std::string& text : cases)
    {
        SCOPED_TRACE(text.substr(0, 40));
        std::string copyError;
        std::string ownError;
        auto copied = JsonItem::parse(text.data(), text.size(), &copyError);
        auto owned = JsonItem::parse(std::vector<uint8_t>(text.begin(), text.end()), &ownError);
        // Both must succeed or both fail; otherwise the comparisons below would go through a null
        // pointer.
        ASSERT_EQ(copied == nullptr, owned == nullptr);
        EXPECT_EQ(copyError, ownError);
        if (!owned)
            continue;
        EXPECT_EQ(owned->getKey(), "");
        EXPECT_EQ(owned->getKind(), copied->getKind());
        EXPECT_EQ(owned->getText(), copied->getText().view());
        EXPECT_STREQ(owned->getString("name", "-"), copied->getString("name", "-"));
        ASSERT_EQ(owned->getChildCount(), copied->getChildCount());
        const JsonItem* list = owned->find("list");
        // Only the first text has a list. Its values are read from the handed-over bytes, where
        // "K" also has to find "k".
        if (list)
        {
            EXPECT_EQ(list->getChild(1)->getText(), "two");
            EXPECT_FLOAT_EQ(list->getChild(2)->getFloat("K", 0.0f), 3.5f);
        }
    }
}

// Keys prepared once answer, object after object, what a lookup per key answers.
TEST(JsonItem, PreparedKeysAnswerWhatFindAnswersInEveryObject)
{
    static constexpr std::string_view kNames[] = {"name", "NAME", "", "x", "Children", "Absent", "Y", "ab", "aB"};
    constexpr size_t kCount = sizeof(kNames) / sizeof(kNames[0]);
    const engine::JsonKeys keys(kNames, kCount);
    ASSERT_EQ(keys.size(), kCount);
    // The same prepared keys meet an object with duplicates, empty ones, one with an empty key,
    // and elements that are not objects at all. For those, findEach must still agree with find.
    auto root = parseText(R"([{"Name": 1, "name": 2, "X": 3, "children": [], "AB": 4, "y": null},
                              {}, [5, 6], {"": 7, "Ab": 8, "x": 9}, "text", 10])");
    ASSERT_TRUE(root);
    for (const JsonItem& object : root->getChildren())
    {
        const JsonItem* found[kCount];
        object.findEach(keys, found);
        for (size_t i = 0; i < kCount; ++i)
        {
            SCOPED_TRACE(std::string(kNames[i]));
            EXPECT_EQ(found[i], object.find(std::string(kNames[i]).c_str()));
        }
    }

    std::string_view many[JsonItem::kMaxFindEach + 1];
    for (std::string_view& key : many)
        key = "x";
    // Keys past the limit are dropped when the set is built, so size() is what tells how many
    // slots will be answered.
    EXPECT_EQ(engine::JsonKeys(many, JsonItem::kMaxFindEach + 1).size(), JsonItem::kMaxFindEach);
}
