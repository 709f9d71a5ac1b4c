#include "app/qt_texts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

QString printButton() { return QCoreApplication::translate("QPrintDialog", "Print"); }

TEST(QtTexts, FollowTheLanguageWhereQtHasIt) {
    {
        QtTexts texts;
        EXPECT_TRUE(texts.use(u"de"_s));
        EXPECT_EQ(printButton(), u"Drucken"_s);
        // Qt has no Albanian texts: its dialogs fall back to English.
        EXPECT_FALSE(texts.use(u"sq"_s));
        EXPECT_EQ(printButton(), u"Print"_s);
        EXPECT_TRUE(texts.use(u"de"_s));
        EXPECT_EQ(printButton(), u"Drucken"_s);
    }
    // Gone with its owner.
    EXPECT_EQ(printButton(), u"Print"_s);
}

}  // namespace
