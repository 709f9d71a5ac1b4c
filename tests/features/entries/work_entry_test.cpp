/*
 * Exercises a work entry and its shifts as plain values: worked minutes, copies, and the mapping
 * to and from service rows. A shift yields its own minutes and the entry adds them up, so the
 * duration rule is pinned on single shifts first and on sums after. Reading goes from JSON text
 * through a parsed object into WorkEntry::fromRow; writing compares whole JSON objects, so an
 * extra or missing key fails too. Required columns throw on bad input, while optional ones fall
 * back to a default.
 */
#include "features/entries/domain/work_entry.h"

#include "core/data/row_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Text that isn't valid JSON comes back as an empty object, without an error. A typo in a literal
// would then look like a row without an id, so keep the literals well formed.
QJsonObject parse(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

// Gives every shift the same id "s" and worker "Ana". A test that needs distinct ids has to get
// them from the code it calls or set them itself.
WorkerShift shift(int start, int end, int pause, QString note = {}) {
    return WorkerShift{.id = u"s"_s, .workerName = u"Ana"_s, .startMinutes = start, .endMinutes = end,
                       .breakMinutes = pause, .note = std::move(note)};
}

}  // namespace

TEST(WorkedMinutesTest, DurationRule) {
    struct Case {
        int start, end, pause, expected;
        const char* what;
    };
    // An end at or before the start belongs to the next day, so 1440 is added: 22:00 to 06:00 is
    // 360 - 1320 + 1440 = 480, less 30 is 450. Equal times therefore mean 1440 minutes, not 0. The
    // break comes off last and the result stops at 0: 630 - 600 - 45 = -15 gives 0.
    const Case cases[] = {
        {420, 990, 45, 525, "07:00-16:30, 45 min break"},
        {480, 1020, 30, 510, "08:00-17:00, 30 min break"},
        {1320, 360, 30, 450, "22:00-06:00 crosses midnight"},
        {480, 480, 0, 1440, "equal start and end is a full day"},
        {480, 480, 60, 1380, "a full day less its break"},
        {480, 0, 15, 945, "ending at midnight"},
        {600, 630, 45, 0, "break longer than the span gives 0"},
        {0, 1439, 0, 1439, "whole day to one minute before midnight"},
    };
    for (const auto& c : cases) EXPECT_EQ(shift(c.start, c.end, c.pause).workedMinutes(), c.expected) << c.what;
}

TEST(WorkedMinutesTest, TotalOfARow) {
    EXPECT_EQ(WorkEntry{}.totalMinutes(), 0);
    // The stop at 0 applies to each shift before the sum: 0 + 60 = 60. Summing first would give
    // -15 + 60 = 45, a too long break eating into another shift's time.
    const WorkEntry row{.shifts = {shift(600, 630, 45), shift(600, 660, 0)}};
    EXPECT_EQ(row.totalMinutes(), 60) << "a negative shift adds nothing";
    const WorkEntry demo{.shifts = {shift(420, 990, 45), shift(480, 1020, 30)}};
    EXPECT_EQ(demo.totalMinutes(), 1035);
}

TEST(WorkEntryTest, DuplicateForADay) {
    WorkEntry source{
        .id = u"e1"_s,
        .siteId = u"site-1"_s,
        .date = QDate(2027, 3, 2),
        .shifts = {shift(420, 990, 45, u"a"_s), shift(480, 1020, 30, u"b"_s), shift(1320, 360, 30, u"c"_s)},
        .photos = {Attachment{.id = u"p1"_s}, Attachment{.id = u"p2"_s}},
        .description = u"Estrich"_s,
        .customValues = {{u"c1"_s, u"12"_s}, {u"c2"_s, u"Nord"_s}},
        .createdByName = u"Telo"_s,
        .updatedAt = QDateTime::currentDateTime(),
    };
    // The helper can't set an employee, so it is added here. With just the middle shift linked,
    // the loop below checks that a set link and an unset one both carry over.
    source.shifts[1].employeeId = u"emp-1"_s;
    // The argument is a moment, 15:20 on the 14th, but the copy's date is the calendar day alone.
    // Its author comes from the second argument, not from the source.
    const WorkEntry copy = source.duplicateFor(QDateTime(QDate(2027, 3, 14), QTime(15, 20)), u"Orvena"_s);

    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.id.size(), 36);
    EXPECT_EQ(copy.siteId, u"site-1"_s);
    EXPECT_EQ(copy.date, QDate(2027, 3, 14));
    EXPECT_EQ(copy.description, u"Estrich"_s);
    EXPECT_TRUE(copy.photos.isEmpty());
    EXPECT_EQ(copy.createdByName, u"Orvena"_s);
    EXPECT_FALSE(copy.updatedAt.has_value());
    // Stops the test on a wrong count, because the loop below indexes three shifts.
    ASSERT_EQ(copy.shifts.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(copy.shifts[i].id, source.shifts[i].id);
        EXPECT_EQ(copy.shifts[i].workerName, source.shifts[i].workerName);
        EXPECT_EQ(copy.shifts[i].employeeId, source.shifts[i].employeeId);
        EXPECT_EQ(copy.shifts[i].startMinutes, source.shifts[i].startMinutes);
        EXPECT_EQ(copy.shifts[i].endMinutes, source.shifts[i].endMinutes);
        EXPECT_EQ(copy.shifts[i].breakMinutes, source.shifts[i].breakMinutes);
        // Notes belong to the day they were written on and are dropped, while times, worker and
        // employee link stay.
        EXPECT_EQ(copy.shifts[i].note, QString());
    }
    EXPECT_NE(copy.shifts[0].id, copy.shifts[1].id);
    EXPECT_EQ(copy.customValues, source.customValues);

    // QMap shares its data between copies until one of them is written to. Inserting into a copy
    // of the duplicate and into the source shows that neither write reaches the duplicate, which
    // stays at two values.
    WorkEntry changed = copy;
    changed.customValues.insert(u"c3"_s, u"x"_s);
    source.customValues.insert(u"c4"_s, u"y"_s);
    EXPECT_EQ(copy.customValues.size(), 2) << "the copy has its own map";
    EXPECT_EQ(source.shifts[0].note, u"a"_s) << "the source is unchanged";
}

TEST(WorkEntryTest, CopyWithKeepsIdAndAuthor) {
    const WorkEntry row{.id = u"e1"_s, .siteId = u"a"_s, .description = u"x"_s, .createdByName = u"Telo"_s};
    // Fields left out of the argument keep their old value, so the description "x" survives. The
    // id and author are expected unchanged as well.
    const WorkEntry changed = row.copyWith({.siteId = u"b"_s, .date = QDate(2027, 1, 2)});
    EXPECT_EQ(changed.id, u"e1"_s);
    EXPECT_EQ(changed.siteId, u"b"_s);
    EXPECT_EQ(changed.date, QDate(2027, 1, 2));
    EXPECT_EQ(changed.description, u"x"_s);
    EXPECT_EQ(changed.createdByName, u"Telo"_s);

    WorkerShift s = shift(1, 2, 3);
    // The employee link isn't part of the copyWith call below, so renaming a worker must leave it
    // in place.
    s.employeeId = u"emp"_s;
    const WorkerShift renamed = s.copyWith({.workerName = u"Bo"_s, .note = u"n"_s});
    EXPECT_EQ(renamed.workerName, u"Bo"_s);
    EXPECT_EQ(renamed.note, u"n"_s);
    EXPECT_EQ(renamed.employeeId, u"emp"_s);
}

TEST(WorkEntryTest, ReadsAFetchedRow) {
    // The shifts arrive with positions 1, 0, 2 and must come out as a, b, c. Shift "c" also lacks
    // the employee_id and note keys, which has to read without an error just like the explicit
    // nulls of "b".
    const QJsonObject row = parse(R"({
        "id": "e1", "site_id": "s1", "work_date": "2027-03-05", "description": null,
        "custom_values": {"c1": 12.5, "c2": "Nord", "c3": null, "c4": 7},
        "created_by_name": null, "updated_at": "2027-03-05T10:00:00.123456+00:00",
        "entry_shifts": [
            {"id": "b", "employee_id": null, "worker_name": "B", "start_minutes": 480, "end_minutes": 600, "break_minutes": 0, "note": null, "position": 1},
            {"id": "a", "employee_id": "emp-1", "worker_name": "A", "start_minutes": 420, "end_minutes": 990, "break_minutes": 45, "note": "x", "position": 0},
            {"id": "c", "worker_name": "C", "start_minutes": 0, "end_minutes": 60, "break_minutes": 0, "position": 2}
        ],
        "entry_photos": [
            {"id": "p2", "storage_path": "e1/p2.jpg", "captured_at": "2027-03-05T09:00:00.5"},
            {"id": "p1", "storage_path": "e1/p1.jpg", "captured_at": "not a time"}
        ]
    })");
    // Taken before the read, so that a capture time replaced by the current time can't be earlier
    // than it.
    const QDateTime before = QDateTime::currentDateTime();
    // The second argument maps storage paths to signed URLs. It holds p2's path alone, so p1 ends
    // up without a URL.
    const WorkEntry e = WorkEntry::fromRow(row, {{u"e1/p2.jpg"_s, u"https://x/sign/p2"_s}});
    EXPECT_EQ(e.id, u"e1"_s);
    EXPECT_EQ(e.siteId, u"s1"_s);
    EXPECT_EQ(e.date, QDate(2027, 3, 5));
    EXPECT_EQ(e.description, QString());
    EXPECT_EQ(e.createdByName, QString());
    // Custom values are all turned into text: 12.5 becomes "12.5", 7 becomes "7" without decimals,
    // and a JSON null becomes the word "null" instead of being dropped.
    EXPECT_EQ(e.customValues,
              (QMap<QString, QString>{{u"c1"_s, u"12.5"_s}, {u"c2"_s, u"Nord"_s}, {u"c3"_s, u"null"_s}, {u"c4"_s, u"7"_s}}));
    ASSERT_TRUE(e.updatedAt.has_value());
    // The six fractional digits are cut to milliseconds, .123456 to 123, and the +00:00 offset
    // makes it a UTC time.
    EXPECT_EQ(*e.updatedAt, QDateTime(QDate(2027, 3, 5), QTime(10, 0, 0, 123), Qt::UTC));
    ASSERT_EQ(e.shifts.size(), 3);
    EXPECT_EQ(e.shifts[0].id, u"a"_s) << "sorted by position";
    EXPECT_EQ(e.shifts[0].employeeId, u"emp-1"_s);
    EXPECT_EQ(e.shifts[1].employeeId, std::nullopt);
    EXPECT_EQ(e.shifts[1].note, QString());
    EXPECT_EQ(e.shifts[2].id, u"c"_s);
    ASSERT_EQ(e.photos.size(), 2);
    EXPECT_EQ(e.photos[0].id, u"p2"_s) << "photos keep the fetched order";
    EXPECT_EQ(e.photos[0].url, u"https://x/sign/p2"_s);
    // A capture time without an offset is taken as local time, and ".5" means 500 ms.
    EXPECT_EQ(e.photos[0].capturedAt, QDateTime(QDate(2027, 3, 5), QTime(9, 0, 0, 500)));
    EXPECT_EQ(e.photos[1].url, std::nullopt) << "no signed URL for its path";
    EXPECT_GE(e.photos[1].capturedAt, before) << "an unreadable capture time is now";
    EXPECT_EQ(e.photos[1].caption, QString());
    EXPECT_FALSE(e.photos[1].bytes.has_value());
}

TEST(WorkEntryTest, MissingEmbeddingsAndLenientFieldsFallBack) {
    // The text "soon" is no time, yet the row still reads and updatedAt stays unset. The work date
    // gets no such leniency, as the malformed rows below show.
    const WorkEntry e = WorkEntry::fromRow(parse(R"({"id":"e","site_id":"s","work_date":"2027-03-05","updated_at":"soon"})"));
    EXPECT_TRUE(e.shifts.isEmpty());
    EXPECT_TRUE(e.photos.isEmpty());
    EXPECT_TRUE(e.customValues.isEmpty());
    EXPECT_FALSE(e.updatedAt.has_value());
}

TEST(WorkEntryTest, MalformedRowsFailToRead) {
    // The fields of one valid shift without the braces, so that the last check can splice them
    // into a row.
    const char* shiftOk = R"("id":"a","worker_name":"A","start_minutes":1,"end_minutes":2,"break_minutes":0,"position":0)";
    const std::pair<QByteArray, const char*> cases[] = {
        {R"({"site_id":"s","work_date":"2027-03-05"})", "no id"},
        {R"({"id":"e","work_date":"2027-03-05"})", "no site"},
        {R"({"id":"e","site_id":"s","work_date":"05.03.2027"})", "unparsable date"},
        {R"({"id":"e","site_id":"s","work_date":null})", "null date"},
        {R"({"id":"e","site_id":"s","work_date":"2027-03-05","entry_shifts":[{"id":"a","worker_name":"A","start_minutes":"1","end_minutes":2,"break_minutes":0,"position":0}]})",
         "start as text"},
        {R"({"id":"e","site_id":"s","work_date":"2027-03-05","entry_shifts":[{"id":"a","worker_name":"A","start_minutes":1,"end_minutes":2,"break_minutes":0}]})",
         "no position"},
        {R"({"id":"e","site_id":"s","work_date":"2027-03-05","entry_shifts":[{"id":"a","start_minutes":1,"end_minutes":2,"break_minutes":0,"position":0}]})",
         "no worker name"},
        {R"({"id":"e","site_id":"s","work_date":"2027-03-05","entry_photos":[{"id":"p"}]})", "photo without path"},
    };
    for (const auto& [json, what] : cases) EXPECT_THROW(WorkEntry::fromRow(parse(json)), rows::RowFormatError) << what;
    // The counterpart to the failing shifts: the same row with an intact shift reads. This ties
    // the failures above to the one field each of them changes.
    EXPECT_NO_THROW(WorkEntry::fromRow(
        parse(QByteArray(R"({"id":"e","site_id":"s","work_date":"2027-03-05","entry_shifts":[{)") + shiftOk + "}]}")));
}

TEST(WorkEntryTest, WritesItsRows) {
    WorkEntry e{.id = u"e1"_s, .siteId = u"s1"_s, .date = QDate(2027, 3, 5), .description = u" d "_s,
                .customValues = {{u"c1"_s, u"12.5"_s}}, .createdByName = u"Telo"_s};
    const QJsonObject row = e.toRow(u"user-1"_s);
    // Comparing the whole object also shows what isn't written: no updated_at, shifts or photos.
    // The description keeps its outer spaces.
    EXPECT_EQ(row, parse(R"({"id":"e1","site_id":"s1","work_date":"2027-03-05","description":" d ",
        "custom_values":{"c1":"12.5"},"created_by":"user-1","created_by_name":"Telo"})"));
    // A missing key would read as Undefined, for which isNull() is false, so the column has to be
    // present with an explicit null.
    EXPECT_TRUE(e.toRow(std::nullopt).value(u"created_by"_s).isNull());
    // Years below 1000 are padded to four digits to stay valid ISO dates: 987 becomes "0987".
    EXPECT_EQ(e.copyWith({.date = QDate(987, 1, 9)}).toRow(std::nullopt).value(u"work_date"_s).toString(), u"0987-01-09"_s);

    WorkerShift s = shift(420, 990, 45, u"n"_s);
    s.workerName = u"  Telo Quarnet "_s;
    // The entry id and the position come from the arguments, as a shift holds neither. The worker
    // name is trimmed on writing, unlike the entry's description.
    EXPECT_EQ(s.toRow(u"e1"_s, 2), parse(R"({"id":"s","entry_id":"e1","employee_id":null,"worker_name":"Telo Quarnet",
        "start_minutes":420,"end_minutes":990,"break_minutes":45,"note":"n","position":2})"));
}
