#pragma once
// Thrown by a table event handler (BeforeInsert, BeforePost, BeforeDelete, ...) to stop the
// operation without an error message. The table catches it, leaves its state as it was
// before the operation, and the operation returns false with LastError().aborted set.
struct AbortOperation {
};

[[noreturn]] inline void Abort()
{
    throw AbortOperation();
}
