#pragma once

#include <QString>

// How long a question to the print server may wait for its answer.
constexpr int PrintServerTimeoutSeconds = 5;

// Why a print queue cannot take a job now, or an empty string when it can.
// An empty name asks about the default queue.
QString PrintQueueProblem(const QString& Name);
