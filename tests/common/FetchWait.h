#pragma once

#include "net/FetchResult.h"

class FetchRequest;

// Waits for a request's one answer; an empty failure when none came in time.
FetchResult waitForFetch(FetchRequest* request, int timeoutMs = 30000);
