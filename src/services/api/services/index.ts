import * as airport from './airport';
import * as auth from './auth';
import * as charts from './charts';
import * as dispatch from './dispatch';
import * as info from './info';
import * as search from './search';
import * as user from './user';
import * as weather from './weather';

/** Every backend endpoint function, by area. Online traffic and assisted briefings stand apart. */
export const apiServices = { auth, info, airport, weather, search, charts, dispatch, user } as const;
