#pragma once

#include "page/SourceLines.h"

#include <QStringView>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The bytes Text takes in a file of Encoding; nothing when the encoding
// has no bytes for one of its characters.
std::optional<std::string> EncodeForSearch(QStringView Text, TTextEncoding Encoding);

// Searches Text for Pattern. Forward: the first match that starts at or
// after From, else the first from the start. Backward: the last match that
// starts before From, else the last of all. Without MatchCase, ASCII
// letters match in either case. Stop is polled between steps of a few
// megabytes; a stop, like no match, gives nothing.
std::optional<std::size_t> FindInText(std::string_view Text, std::string_view Pattern, std::size_t From, bool Forward,
                                      bool MatchCase, const std::atomic<bool>* Stop = nullptr);
