#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QSizeF>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

namespace testing_support {

// A PDF read back from its bytes, as a reader sees it.
class PdfReader {
public:
    explicit PdfReader(QByteArray bytes) : bytes_(std::move(bytes)), buffer_(&bytes_) {
        dump();
        buffer_.open(QIODevice::ReadOnly);
        doc_.load(&buffer_);
        (void)QTest::qWaitFor([this] { return doc_.status() == QPdfDocument::Status::Ready ||
                                         doc_.status() == QPdfDocument::Status::Error; },
                        5000);
    }

    bool ok() const { return doc_.status() == QPdfDocument::Status::Ready && doc_.pageCount() > 0; }
    int pageCount() const { return doc_.pageCount(); }
    QSizeF pageSize(int page) const { return doc_.pagePointSize(page); }
    QString title() const { return doc_.metaData(QPdfDocument::MetaDataField::Title).toString(); }
    QString text(int page) { return doc_.getAllText(page).text(); }
    QString allText() {
        QStringList pages;
        for (int i = 0; i < pageCount(); ++i) pages << text(i);
        return pages.join(QLatin1Char('\n'));
    }
    // The page's text without any white space. The reader's text extraction
    // guesses lines from where characters stand and on sparse pages may put
    // every character on a line of its own; comparing without white space
    // keeps tests independent of that guess.
    QString flatText(int page) { return flat(text(page)); }
    static QString flat(const QString& s) {
        QString out;
        out.reserve(s.size());
        for (QChar c : s)
            if (!c.isSpace()) out += c;
        return out;
    }
    // flat(), also without the colons and dashes Inter sets between digits (its contextual
    // forms carry no text in the PDF): compares times such as "07:00–15:00" as "07001500".
    static QString flatTimes(const QString& s) {
        QString out = flat(s);
        out.remove(u':');
        out.remove(QChar(0x2013));
        out.removeIf([](QChar c) { return !c.isPrint(); });
        return out;
    }
    // Where a text occurs on the page (white space ignored), in points from
    // the top left; empty when absent.
    QRectF find(int page, const QString& needle) {
        const QString raw = text(page);
        const QString want = flat(needle);
        QList<int> rawIndex;  // flat index -> raw index
        QString flatRaw;
        for (int i = 0; i < raw.size(); ++i)
            if (!raw.at(i).isSpace()) {
                flatRaw += raw.at(i);
                rawIndex << i;
            }
        const int at = flatRaw.indexOf(want);
        if (at < 0 || want.isEmpty()) return {};
        const int from = rawIndex.at(at);
        const int to = rawIndex.at(at + int(want.size()) - 1);
        return doc_.getSelectionAtIndex(page, from, to - from + 1).boundingRectangle();
    }
    // The page as an image at `dpi` (72: one pixel per point).
    QImage render(int page, double dpi = 72) {
        const QSizeF points = pageSize(page);
        return doc_.render(page, (points * dpi / 72.0).toSize());
    }
    QPdfDocument& document() { return doc_; }

    // The font lines of `pdffonts` (poppler-utils), header lines removed.
    QStringList fonts() const {
        QTemporaryFile file;
        if (!file.open()) return {};
        file.write(bytes_);
        file.flush();
        QProcess p;
        p.start(QStringLiteral("pdffonts"), {file.fileName()});
        p.waitForFinished(10000);
        QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.mid(2);
    }

private:
    // With PDF_DUMP_DIR set, every PDF read is also written there to be looked
    // at (pdftoppm -png), named after the test.
    void dump() const {
        const QString dir = qEnvironmentVariable("PDF_DUMP_DIR");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        if (dir.isEmpty() || !info) return;
        static int serial = 0;
        QFile out(QStringLiteral("%1/%2.%3-%4.pdf").arg(dir, QString::fromUtf8(info->test_suite_name()),
                                                        QString::fromUtf8(info->name())).arg(++serial));
        if (out.open(QIODevice::WriteOnly)) out.write(bytes_);
    }

    QByteArray bytes_;
    QBuffer buffer_;
    QPdfDocument doc_;
};

}  // namespace testing_support
