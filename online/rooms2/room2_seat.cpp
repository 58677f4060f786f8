// The seat's side of the client: taking a seat at the table, its match
// session and its end. Until the seat step comes, a member only waits in
// the room: `seated` is never set.
#include "online/online.h"

void Online::room2_seat_step() {}
void Online::room2_session_ended(const vfnet::Session::Event&) {}
bool Online::room2_at_table() const { return false; }
bool Online::room2_poll_due() { return false; }
