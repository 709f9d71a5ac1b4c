/*
 * Spreads a numeric code over a row of line edits that behave like one field. User input arrives
 * in edited(), which strips non-digits, distributes the rest, moves the focus and calls report()
 * to tell the owner. Backspace in an empty box is caught earlier, in eventFilter(), because the
 * line edit has no text to change there. The boxes themselves hold the code; code() joins them on
 * demand and no second copy is kept.
 */
#include "features/auth/presentation/otp_input.h"

#include "core/theme/app_theme.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int gap = 8;
constexpr int boxHeight = 56;
}  // namespace

// The 40 is the five gaps of 8 between six boxes. An offer of 340 gives (340 - 40) / 6 = 50; 200
// would give 26 and is raised to 34, and 400 would give 60 and is cut to 56.
int OtpInput::boxWidth(int available) { return std::clamp((available - 40) / 6, 34, 56); }

OtpInput::OtpInput(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    row->addStretch(1);
    for (int i = 0; i < options_.length; ++i) {
        auto* box = new QLineEdit(this);
        box->setAlignment(Qt::AlignCenter);
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        box->setFixedHeight(boxHeight);
        box->setAccessibleName(QString::number(i + 1));
        box->installEventFilter(this);
        // textEdited fires for user input but not for setText(), so edited() can write to the
        // boxes without calling itself again.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) { edited(i, text); });
        row->addWidget(box);
        boxes_.append(box);
    }
    row->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui::onThemeChanged(this, [this] { restyle(); });
    restyle();
}

void OtpInput::restyle() {
    const ui::ThemeData& t = ui::Theme::of();
    const ui::TextStyle style = t.textTheme.titleLarge.withFamily(MonoTextStyle::mono(t.textTheme).family);
    const QString css = u"QLineEdit { font-family: \"%1\"; font-size: %2px; font-weight: %3; padding: 0px; }"_s.arg(
        style.family, QString::number(style.size), QString::number(style.weight));
    for (QLineEdit* box : boxes_) box->setStyleSheet(css);
}

// Empty boxes leave no mark: with "1" in the first box and "3" in the third, the result is "13".
// As edited() puts at most one digit in a box, the full length is reached when no box is empty.
QString OtpInput::code() const {
    QString joined;
    for (QLineEdit* box : boxes_) joined += box->text();
    return joined;
}

int OtpInput::focusedBox() const {
    for (int i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->hasFocus()) return i;
    return -1;
}

// Handles one digit and a paste alike. Pasting "12 34" into box 0 leaves "1234", fills boxes 0 to
// 3 and focuses box 4. Pasting "789" into box 4 of six fills boxes 4 and 5, drops the 9 and keeps
// the focus on box 5. A lone non-digit empties the box and the focus stays.
void OtpInput::edited(int index, const QString& text) {
    static const QRegularExpression nonDigit(u"\\D"_s);
    QString digits = text;
    digits.remove(nonDigit);
    const int last = int(boxes_.size()) - 1;
    if (digits.size() <= 1) {
        boxes_[index]->setText(digits);
        if (!digits.isEmpty() && index < last) focusBox(index + 1);
    } else {
        for (int k = 0; k < digits.size() && index + k <= last; ++k) boxes_[index + k]->setText(digits.mid(k, 1));
        focusBox(std::min(index + int(digits.size()), last));
    }
    report();
}

// onChanged must come before onCompleted: CodeStep stores the code in the first and submits the
// stored code in the second. Completion is reported after every edit that leaves all boxes filled,
// so replacing one digit of a full code reports it again.
void OtpInput::report() {
    const QString joined = code();
    if (options_.onChanged) options_.onChanged(joined);
    if (joined.size() == options_.length && options_.onCompleted) options_.onCompleted(joined);
}

void OtpInput::clear() {
    for (QLineEdit* box : boxes_) box->clear();
    focusBox(0);
    if (options_.onChanged) options_.onChanged(QString());
}

void OtpInput::focusBox(int index) {
    // value() gives null for an index outside the list, which makes such a call a no-op.
    QLineEdit* box = boxes_.value(index);
    if (!box) return;
    box->setFocus(Qt::OtherFocusReason);
    // A digit typed into a filled box replaces it.
    box->selectAll();
}

bool OtpInput::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // The cast pointer is used just for the lookup; an object that is not a box gives -1 and
        // fails the test below. In the first box or a filled one, Backspace goes on to the line
        // edit as usual.
        const int index = int(boxes_.indexOf(static_cast<QLineEdit*>(watched)));
        auto* key = static_cast<QKeyEvent*>(event);
        if (index > 0 && key->key() == Qt::Key_Backspace && boxes_[index]->text().isEmpty()) {
            boxes_[index - 1]->clear();
            focusBox(index - 1);
            // Skips report(), since with a box just emptied the code cannot be complete.
            if (options_.onChanged) options_.onChanged(code());
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Deferred to the next event loop pass because the filter runs before the line edit
        // handles the event, and its own focus or mouse handling could drop the selection. With
        // box as the context, the call is cancelled if the box is destroyed first.
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    return QWidget::eventFilter(watched, event);
}

void OtpInput::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = boxWidth(width());
    for (QLineEdit* box : boxes_) box->setFixedWidth(w);
}

void OtpInput::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Applies to the first show alone, so hiding and showing the row again does not pull the focus
    // back to the first box.
    if (options_.autofocus && !focusedOnce_) {
        focusedOnce_ = true;
        focusBox(0);
    }
}

// 56 and 34 are the limits of boxWidth(). For six boxes the row prefers 6 * 56 + 5 * 8 = 376 and
// accepts down to 6 * 34 + 5 * 8 = 244.
QSize OtpInput::sizeHint() const { return {options_.length * 56 + (options_.length - 1) * gap, boxHeight}; }

QSize OtpInput::minimumSizeHint() const { return {options_.length * 34 + (options_.length - 1) * gap, boxHeight}; }
