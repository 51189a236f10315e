#pragma once
// Starting and stopping the test peers: every peer is a child process started by the test itself,
// listening on 127.0.0.1 on a port the test picked, and stopped by its process id.
#include <string>
#include <sys/types.h>
#include <vector>

// A TCP port on 127.0.0.1 that nothing listens on right now.
int FreeLocalPort();
// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForPort(int port, int timeoutMs);
// Starts argv[0] (searched in PATH) with stdout and stderr appended to logFile; returns its pid
// or -1.
pid_t SpawnProcess(const std::vector<std::string>& argv, const std::string& logFile);
// SIGTERM, then SIGKILL after timeoutMs; reaps the child.
void StopProcess(pid_t pid, int timeoutMs = 3000);
// Runs a command to its end (argv, no shell); true when it exits with 0.
bool RunCommand(const std::vector<std::string>& argv, const std::string& logFile);
// A fresh directory under the system's temporary directory, readable by every user (the peers
// may drop their rights); removed by RemoveTree.
std::string MakeTempDir(const std::string& prefix);
void RemoveTree(const std::string& dir);
bool WriteTextFile(const std::string& path, const std::string& text);
