-- wrk: one kiosk command per request, always from the same session.
wrk.method = "POST"
wrk.body = '{"type":30001,"idSession":"BENCH"}'
wrk.headers["Content-Type"] = "application/json"
