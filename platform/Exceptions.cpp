/*
 * Stores the message twice: as UTF-8 for what(), as QString for Message().
 */
#include "platform/Exceptions.h"

Exception::Exception(const QString& Message)
  : std::runtime_error(Message.toStdString()), FMessage(Message)
{
}
