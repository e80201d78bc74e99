/*
 * Gives each kind of platform failure its own type under Exception, so a handler can catch one
 * kind or all of them; the derived types add no data.
 */
#pragma once

#include <QString>
#include <stdexcept>

// Errors raised by the platform; the application's handler shows Message().
class Exception : public std::runtime_error {
public:
  explicit Exception(const QString& Message);
  // The reference is valid only while the exception object lives.
  const QString& Message() const { return FMessage; }

private:
  QString FMessage;
};

class EFOpenError : public Exception {
  using Exception::Exception;
};
class EReadError : public Exception {
  using Exception::Exception;
};
class EOutOfMemory : public Exception {
  using Exception::Exception;
};
class EPrinter : public Exception {
  using Exception::Exception;
};
class EInvalidOperation : public Exception {
  using Exception::Exception;
};
class ERegistryException : public Exception {
  using Exception::Exception;
};
