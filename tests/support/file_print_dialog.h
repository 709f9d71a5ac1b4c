#pragma once

#include "pdf/print_service.h"

#include <QCoro/QCoroTask>
#include <QPageSize>
#include <QPrinter>
#include <QStringList>

#include <optional>

namespace testing_support {

// A print dialog that prints into a PDF file (on the paper it sets, as a user choosing would), or
// cancels. It records the job names it was asked to print.
class FilePrintDialog final : public pdf::PrintDialog {
public:
    explicit FilePrintDialog(QString file, bool accept = true, std::optional<QPageSize> paper = std::nullopt)
        : file_(std::move(file)), accept_(accept), paper_(std::move(paper)) {}

    QCoro::Task<bool> choose(QPrinter& printer, QWidget*) override {
        jobName = printer.docName();
        jobNames << jobName;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file_);
        if (paper_) printer.setPageSize(*paper_);
        co_return accept_;
    }

    QString jobName;
    QStringList jobNames;

private:
    QString file_;
    bool accept_;
    std::optional<QPageSize> paper_;
};

}  // namespace testing_support
