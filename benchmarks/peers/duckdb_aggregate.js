// min, mean and max per station of measurements.txt in DuckDB, on all the threads
// DuckDB chooses by default. The file is read as plain ';'-separated text: no
// header, no quote and no escape character, since station names hold apostrophes,
// commas and braces that must stay part of the name.
'use strict';
const { peer_arguments, peer_installed_version, peer_seconds_since, peer_write_result } = require('./peer_common');

async function main() {
    const { peer_require, measurements_file, result_file } = peer_arguments();
    const { DuckDBInstance } = peer_require('@duckdb/node-api');
    const instance = await DuckDBInstance.create(':memory:');
    const connection = await instance.connect();
    const settings = (await connection.runAndReadAll(
        "SELECT version(), current_setting('threads')")).getRows()[0];

    const file_literal = "'" + measurements_file.replace(/'/g, "''") + "'";
    const query =
        'SELECT station, min(t), avg(t), max(t) FROM read_csv(' + file_literal + ", delim = ';', " +
        "header = false, quote = '', escape = '', auto_detect = false, " +
        "columns = {'station': 'VARCHAR', 't': 'DOUBLE'}) GROUP BY station";
    const start = process.hrtime.bigint();
    const rows = (await connection.runAndReadAll(query)).getRows();
    const query_seconds = peer_seconds_since(start);

    peer_write_result(result_file, {
        peer: 'DuckDB',
        version: peer_installed_version(peer_require, '@duckdb/node-api') + ' (engine ' + settings[0] + ')',
        threads: Number(settings[1]),
        query_seconds,
        rows: rows.map((row) => [row[0], row[1], row[2], row[3]]),
    });
}

main().catch((error) => {
    process.stderr.write('DuckDB: ' + (error && error.stack ? error.stack : error) + '\n');
    process.exit(1);
});
