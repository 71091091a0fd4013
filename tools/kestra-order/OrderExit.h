#pragma once
// The exit codes of kestra-order, one table for every command.

enum OrderExit : int
{
    OrderWritten = 0,      // make: the three files are in place; verify: the order holds; diff: the same
    OrderRefused = 1,      // make: a rule refused the order, nothing written; verify: a check failed; diff: they differ
    OrderUsageError = 2,   // the call itself is wrong, or what it names is not an order
    OrderWriteFailed = 3,  // writing failed; what was there before stays
};
