#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Without XDG_RUNTIME_DIR (root, a cron job, a container) Qt warns on every
// start and falls back on /tmp/runtime-USER. Naming that same folder first,
// where it is safe to use, keeps the start quiet and changes nothing else;
// a folder that is not ours and private is left for Qt to warn about.
TRuntimeFolder::TRuntimeFolder()
{
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    return;
  const uid_t Uid = geteuid();
  const passwd* User = getpwuid(Uid);
  const QByteArray Folder = QFile::encodeName(QDir::tempPath()) + "/runtime-" +
                            (User ? QByteArray(User->pw_name) : QByteArray::number(Uid));
  if (mkdir(Folder.constData(), 0700) != 0 && errno != EEXIST)
    return;
  struct stat Info {};
  if (lstat(Folder.constData(), &Info) != 0 || !S_ISDIR(Info.st_mode) || Info.st_uid != Uid ||
      (Info.st_mode & 07777) != 0700)
    return;
  qputenv("XDG_RUNTIME_DIR", Folder);
}
