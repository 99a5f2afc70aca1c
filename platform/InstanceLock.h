#pragma once

#include <string>

// One program at a time on the files of a working directory ("Sentinex.dat", "Message.html"):
// an advisory lock (flock) on "Sentinex.lock" in that directory, held for the life of the
// object and released by the system when the process ends, however it ends. The holder writes
// its process id and its name into the file, so that a later start can say who holds it.
//
// The lock is per directory, not per user: two users in one directory would share its tree
// file. A running Sentinex also listens on ChannelName() (a local socket, per user and
// directory) for a later start that asks it to come to the front.
class InstanceLock {
public:
    enum class State {
        Acquired,       // this process holds the lock
        HeldElsewhere,  // another process holds it
        Unavailable,    // the lock file cannot be opened (a read-only folder): no protection
    };

    // Takes the lock for `directory` without waiting; `program` names the holder in messages.
    InstanceLock(const std::string& directory, const std::string& program);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State GetState() const { return m_state; }
    // The directory as an absolute path.
    const std::string& Directory() const { return m_directory; }
    // Who holds the lock, as "<program> (process <id>)", for HeldElsewhere; the program's name
    // alone when the holder has not written itself into the file yet.
    std::string Holder() const;

    // The local socket of the Sentinex running in `directory` for this user: in
    // $XDG_RUNTIME_DIR when it is set, else in the temporary folder with the user's id.
    static std::string ChannelName(const std::string& directory);

private:
    std::string m_directory;
    std::string m_path;
    int m_fd = -1;
    State m_state = State::Unavailable;
};
