/*
 * Defines the two shared connect strings, both empty until set.
 */
#include "data/Connect.h"

QString ConnectString;
QString UserConnectString;
