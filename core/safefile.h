#pragma once
// Replacing a file's content so that the file on disk is always either the old or the whole
// new one, also on a full disk and when the process is killed half-way.
//
// The new content goes to a temporary file beside the old one; every write and the flush to
// the disk are checked before it is renamed over the old file. A temporary file is named
// "<file name>.rktmp-<8 letters or digits>" and locked by its writer for as long as it
// exists, so that leftovers of a killed writer can be told from a file another process is
// writing at this moment.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

struct ReplaceOptions
{
    // Mode of a file that does not exist yet (the process's umask still applies).
    mode_t newFileMode = 0600;
    // An existing file keeps its mode bits; when false it gets newFileMode as well.
    bool keepExistingMode = true;
};

// Writes `bytes` as the new content of `path`. On any failure the old file is left as it
// was, no temporary file stays behind, and the reason (file name and cause) is in `error`.
// A path that is a symbolic link replaces the file it points to.
bool ReplaceFileContent(const QString &path, const QByteArray &bytes, const ReplaceOptions &options = {},
                        QString *error = nullptr);

// Removes the temporary files that writers in `folder` left behind when they were killed:
// only names of the form above, only regular files of this user, never one whose writer
// still holds it. With `target` set, only the leftovers of that file name. Symbolic links
// are never followed. Returns how many were removed.
int RemoveStaleTemporaryFiles(const QString &folder, const QString &target = QString());

// True for a name of the form above (of any target when `target` is empty).
bool IsTemporaryFileName(const QString &name, const QString &target = QString());
