// Why the failed window opens.
#pragma once

enum FailedType : int {
    FailedLimit = 1,  ///< the limit is used up, a countdown ran out or no shuffle was possible
    FailedNoStar = 2, ///< the goal was reached but the score earned no star
};
