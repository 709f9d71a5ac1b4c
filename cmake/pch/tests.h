// Precompiled header of the test programs: the app's common set plus the test frameworks.
#pragma once

#include "common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
