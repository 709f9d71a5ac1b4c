/*
 * Checks how a document design is read from JSON and written back. Reading never fails: a field of
 * the wrong type or with an unknown value keeps its default, and a logo size out of range is moved
 * to the nearest limit. Most of this is one table of inputs with expected designs, run in a single
 * loop; the rest covers the written form and the round trip.
 */
#include "features/print/domain/document_design.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

// Text that does not parse, or that holds neither an object nor a list, comes back as null. A
// typing error in a table entry would thus test the null case and expect the wrong design.
QJsonValue parsed(const char* json) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    if (doc.isObject()) return doc.object();
    if (doc.isArray()) return doc.array();
    return QJsonValue::Null;
}

}  // namespace

TEST(DocumentDesign, ReadsWhatItCanAndKeepsDefaultsForTheRest) {
    const DocumentDesign d = DocumentDesign::defaults();
    // Each expected design is the default with one field changed, so a stray change to another
    // field fails too. Logo sizes are held between 28 and 72: 100 becomes 72 and 10 becomes 28. An
    // accent of 255.9 loses its fraction and becomes 255. A switch accepts only a real boolean, so
    // 0 and "false" leave it on.
    const struct {
        const char* name;
        QJsonValue json;
        DocumentDesign expected;
    } cases[] = {
        {"null", QJsonValue::Null, d},
        {"nothing", QJsonValue(QJsonValue::Undefined), d},
        {"empty text", QJsonValue(u""_s), d},
        {"design as text", QJsonValue(u"{\"layout\":\"band\"}"_s), d},
        {"list", parsed(R"([{"layout":"band"}])"), d},
        {"band only", parsed(R"({"layout":"band"})"), d.copyWith({.layout = u"band"_s})},
        {"minimal", parsed(R"({"layout":"minimal"})"), d.copyWith({.layout = u"minimal"_s})},
        {"capital letter", parsed(R"({"layout":"Band"})"), d},
        {"layout number", parsed(R"({"layout":2})"), d},
        {"accent above 32-bit int", parsed(R"({"accent":4280571098.0})"), d},
        {"accent other", parsed(R"({"accent":4294901760})"), d.copyWith({.accent = 0xFFFF0000})},
        {"accent truncated", parsed(R"({"accent":255.9})"), d.copyWith({.accent = 255})},
        {"accent as hex text", parsed(R"({"accent":"#2454da"})"), d},
        {"logo too large", parsed(R"({"logoSize":100})"), d.copyWith({.logoSize = 72.0})},
        {"logo too small", parsed(R"({"logoSize":10})"), d.copyWith({.logoSize = 28.0})},
        {"logo in range", parsed(R"({"logoSize":60.5})"), d.copyWith({.logoSize = 60.5})},
        {"logo as text", parsed(R"({"logoSize":"60"})"), d},
        {"switch 0", parsed(R"({"showLogo":0,"showSender":0})"), d},
        {"switch text false", parsed(R"({"showLogo":"false","showSender":"false"})"), d},
        {"switch null", parsed(R"({"showLogo":null})"), d},
        {"switch false", parsed(R"({"showLogo":false})"), d.copyWith({.showLogo = false})},
        {"sender false", parsed(R"({"showSender":false})"), d.copyWith({.showSender = false})},
    };
    // The loop goes on after a mismatch, and the name tells which entry failed.
    for (const auto& c : cases) EXPECT_EQ(DocumentDesign::fromJson(c.json), c.expected) << c.name;
}

TEST(DocumentDesign, DefaultsWriteTheirJsonAndReadBackEqual) {
    const DocumentDesign& d = DocumentDesign::defaults();
    EXPECT_EQ(d.layout, u"classic"_s);
    EXPECT_EQ(d.accent, 0xFF2454DA);
    EXPECT_EQ(d.accentColor(), QColor(0x24, 0x54, 0xDA));
    const QJsonObject json = d.toJson();
    // 4280571098 is 0xFF2454DA in decimal. It is above the largest signed 32-bit value,
    // 2147483647, so it is given as a double here.
    EXPECT_EQ(json, (QJsonObject{{u"layout"_s, u"classic"_s},
                                 {u"accent"_s, 4280571098.0},
                                 {u"logoSize"_s, 46.0},
                                 {u"showLogo"_s, true},
                                 {u"showSender"_s, true}}));
    // The accent is written as an integer, never as a negative 32-bit value.
    EXPECT_TRUE(QJsonDocument(json).toJson(QJsonDocument::Compact).contains("\"accent\":4280571098"));
    EXPECT_EQ(DocumentDesign::fromJson(json), d);

    // Four fields differ from the defaults, so a field that was not written or not read would come
    // back with its default and break the equality.
    const DocumentDesign custom{.layout = u"band"_s, .accent = 0xFF112233, .logoSize = 30, .showLogo = false};
    EXPECT_EQ(DocumentDesign::fromJson(custom.toJson()), custom);
    // An empty set of changes has to keep the custom values, not reset them to the defaults.
    EXPECT_EQ(custom.copyWith({}), custom);
}
