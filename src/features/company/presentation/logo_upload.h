#pragma once

#include "state/container.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

// The firm's "Logo hochladen": asks where the picture comes from, picks one
// and stores it as the firm's logo at once, then says "Gespeichert" (or
// "Etwas ist schiefgelaufen — {error}") in a snack bar of `page`. `setBusy`
// is told true once a source is chosen and false at the end, only while
// `page` lives. The new logo reaches the page through the profile stream.
QCoro::Task<void> uploadCompanyLogo(QWidget* page, state::ProviderContainer& container,
                                    std::function<void(bool)> setBusy);
