#pragma once

#include "core/utils/guarded_controller.h"
#include "state/providers.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Runs the firm's name, notification and logo changes for a screen; each
// answers true when no error occurred.
class CompanyController : public GuardedController {
public:
    // A retry's loading state still carries the previous failure.
    CompanyController() : GuardedController(Loading::keepsError) {}

    QCoro::Task<bool> saveName(QString name);
    QCoro::Task<bool> saveNotifications(QString email, bool enabled);
    QCoro::Task<bool> setLogo(std::optional<QByteArray> bytes);
};

extern const state::NotifierProvider<CompanyController> companyControllerProvider;
