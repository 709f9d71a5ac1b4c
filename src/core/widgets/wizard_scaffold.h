#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;
namespace ui {
class CircularProgress;
class Text;
}  // namespace ui

// The row of progress segments under a wizard: one per step, the ones up to
// the current step in primary, the rest in the outline colour.
class StepSegments : public QWidget {
    Q_OBJECT
public:
    explicit StepSegments(QWidget* parent = nullptr);
    void setSteps(int count, int current);
    QList<QColor> segmentColors() const;
    QSize sizeHint() const override { return {200, 3}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_ = 0;
    int current_ = 0;
};

// The page layout of the wizards: a centred column at most 620 wide with the
// step caption, title, lead text, the step's content, an error line, the
// buttons and the progress segments. It holds no state of its own: the
// wizard calls setOptions for every step.
class WizardScaffold : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString stepLabel;
        QString title;
        QString subtitle;
        QWidget* body = nullptr;
        QWidget* topAction = nullptr;
        QString error;  // empty: none
        int stepCount = 1;
        int currentStep = 0;
        QString primaryLabel;
        std::function<void()> onPrimary;
        std::function<void()> onBack;  // none: no back button
        QString backLabel;
        QString secondaryLabel;  // empty: no secondary button
        std::function<void()> onSecondary;
        bool busy = false;
        QList<QWidget*> footer;
    };
    explicit WizardScaffold(Options options, QWidget* parent = nullptr);

    void setOptions(Options options);
    const Options& options() const { return options_; }

    QPushButton* primaryButton() const { return primary_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* secondaryButton() const { return secondary_; }
    ui::CircularProgress* spinner() const { return spinner_; }
    ui::Text* errorText() const { return error_; }
    StepSegments* segments() const { return segments_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options options_;
    QVBoxLayout* column_;
    QWidget* captionRow_;
    ui::Text* stepLabel_;
    ui::Text* title_;
    ui::Text* subtitle_;
    QVBoxLayout* bodySlot_;
    QWidget* errorGap_;
    ui::Text* error_;
    QPushButton* back_;
    QPushButton* secondary_;
    QPushButton* primary_;
    ui::CircularProgress* spinner_;
    QWidget* footerGap_;
    QVBoxLayout* footerSlot_;
    StepSegments* segments_;
    QPointer<QWidget> body_;
    QPointer<QWidget> topAction_;
    QList<QPointer<QWidget>> footer_;
};
