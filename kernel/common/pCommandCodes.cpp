#include "pCommandCodes.h"

QList<int> AllCommandCodes()
{
    return {
        61,
        // master data, with the goods list's buttons
        101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
        // business
        201, 202, 203, 204, 205, 206, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219,
        // storage
        301, 303, 304, 305, 306, 307, 308, 309, 310, 311,
        // statistics
        401, 402, 403, 404, 405, 406, 408, 409, 410, 411, 412, 413, 414,
        // members, with the member list's buttons
        501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514, 515, 516, 517, 518, 519,
        // system
        601, 602, 603, 604, 605, 606, 607, 609, 611,
        // barcode labels
        812, 813, 814,
        // report export and print
        2003, 2004,
    };
}
