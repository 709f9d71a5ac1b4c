// Precompiled once per build and included first in every unit of the app, the launcher and the
// benchmarks: the standard library, Qt and QCoro headers that nearly every unit parses. Only
// third-party headers belong here; our own change too often to be worth it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtNetwork>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
