#pragma once

#include <QString>

// Why a print queue cannot take a job now, or an empty string when it can.
// An empty name asks about the default queue.
QString PrintQueueProblem(const QString& Name);
