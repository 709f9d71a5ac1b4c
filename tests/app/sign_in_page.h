#pragma once

#include "features/auth/presentation/auth_field.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "support/event_loop.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace testing_support {

// Waits for the sign-in page in `window`, types the address and password and presses the sign-in
// button, as a user would. False when the page never showed.
[[nodiscard]] inline bool signInOnThePage(QWidget& window, const QString& email, const QString& password) {
    SignInScreen* signIn = nullptr;
    if (!waitUntil([&] { return (signIn = window.findChild<SignInScreen*>()) && signIn->isVisible(); }))
        return false;
    signIn->emailField()->edit()->setText(email);
    signIn->passwordField()->edit()->setText(password);
    QTest::mouseClick(signIn->primaryButton(), Qt::LeftButton);
    return true;
}

}  // namespace testing_support
